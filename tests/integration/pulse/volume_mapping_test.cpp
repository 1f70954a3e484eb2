/*
 * Checks the mapping between 16-bit channel values, where 65535 is full, and PulseAudio volumes,
 * where PA_VOLUME_NORM is full. Both ranges are checked exhaustively against floating-point
 * references. Per channel map, a write gives each position its side's value, and a read takes the
 * mean of each side.
 */
#include "volume/pulse/volume_mapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace volume {
namespace {

// The reference is computed in floating point, away from the code's integer
// arithmetic; std::round takes a tie up, as the reading side promises.
pa_volume_t referenceToPulse(uint32_t channel) {
  // Long double keeps the products exact. For example, channel 54321 gives 54321 × 65536 ÷ 65535 ≈
  // 54321.83, which rounds to 54322.
  return static_cast<pa_volume_t>(std::round(channel * 65536.0L / 65535.0L));
}
uint32_t referenceFromPulse(pa_volume_t volume) {
  // For example, sink 54321 gives 54320.17, which rounds to 54320.
  return static_cast<uint32_t>(std::round(volume * 65535.0L / 65536.0L));
}

TEST(VolumeMapping, EveryChannelValueRoundTripsExactly) {
  for (uint32_t channel = 0; channel <= 65535; ++channel) {
    // The cast loses nothing because the loop stops at 65535.
    const pa_volume_t sink = toPulseVolume(static_cast<uint16_t>(channel));
    ASSERT_EQ(sink, referenceToPulse(channel)) << "channel " << channel;
    ASSERT_EQ(fromPulseVolume(sink), channel) << "channel " << channel;
  }
  EXPECT_EQ(toPulseVolume(65535), PA_VOLUME_NORM);
}

TEST(VolumeMapping, EverySinkValueReadsTheNearestChannelValue) {
  for (pa_volume_t sink = 0; sink <= PA_VOLUME_NORM; ++sink) {
    ASSERT_EQ(fromPulseVolume(sink), referenceFromPulse(sink)) << "sink " << sink;
  }
  // Anything above full, up to PA_VOLUME_INVALID, reads as 65535.
  for (pa_volume_t loud :
       {PA_VOLUME_NORM + 1, PA_VOLUME_NORM * 2, PA_VOLUME_MAX, PA_VOLUME_INVALID}) {
    EXPECT_EQ(fromPulseVolume(loud), 65535u) << "sink " << loud;
  }
}

pa_channel_map channelMap(const char* positions) {
  pa_channel_map map;
  // A parse failure is recorded as a test failure rather than aborting the test.
  EXPECT_NE(pa_channel_map_parse(&map, positions), nullptr) << positions;
  return map;
}

uint32_t wave(uint16_t left, uint16_t right) {
  // Left takes the low 16 bits and right the high 16.
  return left | uint32_t{right} << 16;
}

struct WriteCase {
  const char* map;
  uint32_t wave;
  std::vector<pa_volume_t> sink;  // per channel, in the map's order
  uint32_t readBack;
};

TEST(VolumeMapping, WritesEachPositionItsSideAndReadsItBack) {
  // Positions that belong to neither side take the mean of both sides. The numbers fit the
  // channel-value mean with a tie taken up, mapped afterwards: for mono, (1000 + 3001) ÷ 2 =
  // 2000.5 → 2001 → 2001, and for aux0, (0 + 65535) ÷ 2 = 32767.5 → 32768 → 32769.
  const WriteCase cases[] = {
      {"front-left,front-right", wave(12345, 54321), {12345, 54322}, wave(12345, 54321)},
      {"front-right,front-left", wave(100, 65535), {65536, 100}, wave(100, 65535)},
      {"mono", wave(1000, 3001), {2001}, wave(2001, 2001)},
      {"front-left,front-right,rear-left,rear-right,front-center,lfe",
       wave(40000, 20000),
       {40001, 20000, 40001, 20000, 30000, 30000},
       wave(40000, 20000)},
      {"side-left,side-right,aux0", wave(0, 65535), {0, 65536, 32769}, wave(0, 65535)},
  };
  for (const WriteCase& c : cases) {
    const pa_channel_map map = channelMap(c.map);
    const pa_cvolume sink = toSinkVolume(c.wave, map);
    // Checked first, so the vector comparison below reads only channels the sink has.
    ASSERT_EQ(sink.channels, c.sink.size()) << c.map;
    EXPECT_EQ(std::vector<pa_volume_t>(sink.values, sink.values + sink.channels), c.sink) << c.map;
    EXPECT_EQ(fromSinkVolume(sink, map), c.readBack) << c.map;
  }
}

struct ReadCase {
  const char* map;
  std::vector<pa_volume_t> sink;
  uint32_t wave;
};

// Volumes another program may set: sides read their channels' mean, a map
// without sides the mean of all, and more than 100% reads full.
TEST(VolumeMapping, ReadsTheMeanOfEachSide) {
  // In the first case the left mean is (10000 + 20001) ÷ 2 = 15000.5 and reads 15001, while the
  // right mean is 40000 and reads 39999.39 → 39999. Where sides exist, the centre is ignored;
  // 98304 is above full and reads 65535.
  const ReadCase cases[] = {
      {"front-left,rear-left,front-right,rear-right",
       {10000, 20001, 30000, 50000},
       wave(15001, 39999)},
      {"front-left,front-right,front-center", {0, 65536, 40000}, wave(0, 65535)},
      {"front-center,lfe", {10000, 20000}, wave(15000, 15000)},
      {"front-left,front-right", {98304, 32768}, wave(65535, 32768)},
  };
  for (const ReadCase& c : cases) {
    pa_cvolume sink;
    pa_cvolume_init(&sink);
    // Only the first channels entries matter, and each table here is short enough for the cast.
    sink.channels = static_cast<uint8_t>(c.sink.size());
    std::copy(c.sink.begin(), c.sink.end(), sink.values);
    EXPECT_EQ(fromSinkVolume(sink, channelMap(c.map)), c.wave) << c.map;
  }
}

}  // namespace
}  // namespace volume

#include "volume/pulse/sink_cache.h"

#include <gtest/gtest.h>

#include "volume/pulse/volume_mapping.h"

namespace volume {
namespace {

constexpr uint32_t kFull = 0xFFFFFFFF;     // both channels at 100%
constexpr uint32_t kLevel10 = 0x0A000A00;  // the slider's level 10 on both channels
constexpr uint32_t kLevel20 = 0x14001400;

SinkReport stereo(uint32_t index, uint32_t waveVolume) {
  SinkReport report;
  report.index = index;
  report.name = "sink" + std::to_string(index);
  pa_channel_map_init_stereo(&report.map);
  report.volume = toSinkVolume(waveVolume, report.map);
  return report;
}

uint32_t readDevice(const SinkCache& cache, size_t device) {
  uint32_t waveVolume = 0;
  EXPECT_TRUE(cache.read(device, waveVolume));
  return waveVolume;
}

// A burst of writes leaves the server one request per sink: the latest.
TEST(SinkCache, WritesShowAtOnceAndGoOutAsTheLatestPerSink) {
  SinkCache cache;
  cache.update(stereo(7, kFull));
  cache.update(stereo(9, kFull));
  ASSERT_TRUE(cache.write(0, kLevel10));
  EXPECT_EQ(readDevice(cache, 0), kLevel10);
  ASSERT_TRUE(cache.write(0, kLevel20));
  EXPECT_FALSE(cache.write(2, kLevel10));

  const std::vector<SinkWrite> writes = cache.takeWrites();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].index, 7u);
  EXPECT_EQ(fromSinkVolume(writes[0].volume, stereo(7, 0).map), kLevel20);
  EXPECT_TRUE(cache.takeWrites().empty());
}

// A report can be older than a write that waits or is on its way: it must
// not pull the slider back, but once every write is answered the server's
// word holds again.
TEST(SinkCache, AWriteOutlivesOlderReportsUntilAnswered) {
  SinkCache cache;
  cache.update(stereo(7, kFull));
  ASSERT_TRUE(cache.write(0, kLevel10));
  cache.update(stereo(7, kFull));
  EXPECT_EQ(readDevice(cache, 0), kLevel10);

  ASSERT_EQ(cache.takeWrites().size(), 1u);
  ASSERT_TRUE(cache.write(0, kLevel20));
  ASSERT_EQ(cache.takeWrites().size(), 1u);
  EXPECT_FALSE(cache.endWrite(7));
  cache.update(stereo(7, kLevel10));
  EXPECT_EQ(readDevice(cache, 0), kLevel20);
  EXPECT_TRUE(cache.endWrite(7));

  cache.update(stereo(7, kFull));
  EXPECT_EQ(readDevice(cache, 0), kFull);
}

TEST(SinkCache, WritesOnlyToASinkWithChannels) {
  SinkCache cache;
  SinkReport broken = stereo(3, kFull);
  pa_channel_map_init(&broken.map);  // no channels: nothing the server would take
  cache.update(broken);
  EXPECT_FALSE(cache.write(0, kLevel10));
  EXPECT_TRUE(cache.takeWrites().empty());
}

}  // namespace
}  // namespace volume

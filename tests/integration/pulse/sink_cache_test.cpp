#include "volume/pulse/sink_cache.h"

#include <gtest/gtest.h>

#include "volume/pulse/volume_mapping.h"

namespace volume {
namespace {

constexpr uint32_t kFull = 0xFFFFFFFF;        // both channels at 100%
constexpr uint32_t kLevel10 = 0x0A000A00;     // the slider's level 10 on both
constexpr uint32_t kLevel20 = 0x14001400;

SinkReport Stereo(uint32_t index, uint32_t wave_volume) {
  SinkReport report;
  report.index = index;
  report.name = "sink" + std::to_string(index);
  pa_channel_map_init_stereo(&report.map);
  report.volume = ToSinkVolume(wave_volume, report.map);
  return report;
}

uint32_t ReadDevice(const SinkCache& cache, size_t device) {
  uint32_t wave_volume = 0;
  EXPECT_TRUE(cache.Read(device, wave_volume));
  return wave_volume;
}

// A report can be older than a write still on its way to the server: it must
// not pull the slider back, but once every write is answered the server's
// word holds again.
TEST(SinkCache, AWriteInFlightOutlivesOlderReports) {
  SinkCache cache;
  cache.Update(Stereo(7, kFull));
  const auto first = cache.BeginWrite(0, kLevel10);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->index, 7u);
  EXPECT_EQ(ReadDevice(cache, 0), kLevel10);
  ASSERT_TRUE(cache.BeginWrite(0, kLevel20).has_value());

  cache.Update(Stereo(7, kFull));
  EXPECT_EQ(ReadDevice(cache, 0), kLevel20);
  EXPECT_FALSE(cache.EndWrite(7));
  cache.Update(Stereo(7, kLevel10));
  EXPECT_EQ(ReadDevice(cache, 0), kLevel20);
  EXPECT_TRUE(cache.EndWrite(7));

  cache.Update(Stereo(7, kFull));
  EXPECT_EQ(ReadDevice(cache, 0), kFull);
}

TEST(SinkCache, WritesOnlyToADeviceWithChannels) {
  SinkCache cache;
  EXPECT_FALSE(cache.BeginWrite(0, kLevel10).has_value());
  SinkReport broken = Stereo(3, kFull);
  pa_channel_map_init(&broken.map);  // no channels: nothing the server would take
  cache.Update(broken);
  EXPECT_FALSE(cache.BeginWrite(0, kLevel10).has_value());
  EXPECT_FALSE(cache.BeginWrite(1, kLevel10).has_value());
  cache.Clear();
  EXPECT_EQ(cache.Count(), 0u);
}

}  // namespace
}  // namespace volume

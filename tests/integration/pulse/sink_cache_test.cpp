#include "volume/pulse/sink_cache.h"

#include <gtest/gtest.h>

#include "volume/pulse/volume_mapping.h"

namespace volume {
namespace {

constexpr uint32_t kFull = 0xFFFFFFFF;     // both channels at 100%
constexpr uint32_t kLevel10 = 0x0A000A00;  // the slider's level 10 on both channels
constexpr uint32_t kLevel20 = 0x14001400;

SinkReport Stereo(uint32_t index, uint32_t waveVolume) {
  SinkReport report;
  report.index = index;
  report.name = "sink" + std::to_string(index);
  pa_channel_map_init_stereo(&report.map);
  report.volume = ToSinkVolume(waveVolume, report.map);
  return report;
}

uint32_t ReadDevice(const SinkCache& cache, size_t device) {
  uint32_t waveVolume = 0;
  EXPECT_TRUE(cache.Read(device, waveVolume));
  return waveVolume;
}

// A burst of writes leaves the server one request per sink: the latest.
TEST(SinkCache, WritesShowAtOnceAndGoOutAsTheLatestPerSink) {
  SinkCache cache;
  cache.Update(Stereo(7, kFull));
  cache.Update(Stereo(9, kFull));
  ASSERT_TRUE(cache.Write(0, kLevel10));
  EXPECT_EQ(ReadDevice(cache, 0), kLevel10);
  ASSERT_TRUE(cache.Write(0, kLevel20));
  EXPECT_FALSE(cache.Write(2, kLevel10));

  const std::vector<SinkWrite> writes = cache.TakeWrites();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].index, 7u);
  EXPECT_EQ(FromSinkVolume(writes[0].volume, Stereo(7, 0).map), kLevel20);
  EXPECT_TRUE(cache.TakeWrites().empty());
}

// A report can be older than a write that waits or is on its way: it must
// not pull the slider back, but once every write is answered the server's
// word holds again.
TEST(SinkCache, AWriteOutlivesOlderReportsUntilAnswered) {
  SinkCache cache;
  cache.Update(Stereo(7, kFull));
  ASSERT_TRUE(cache.Write(0, kLevel10));
  cache.Update(Stereo(7, kFull));
  EXPECT_EQ(ReadDevice(cache, 0), kLevel10);

  ASSERT_EQ(cache.TakeWrites().size(), 1u);
  ASSERT_TRUE(cache.Write(0, kLevel20));
  ASSERT_EQ(cache.TakeWrites().size(), 1u);
  EXPECT_FALSE(cache.EndWrite(7));
  cache.Update(Stereo(7, kLevel10));
  EXPECT_EQ(ReadDevice(cache, 0), kLevel20);
  EXPECT_TRUE(cache.EndWrite(7));

  cache.Update(Stereo(7, kFull));
  EXPECT_EQ(ReadDevice(cache, 0), kFull);
}

TEST(SinkCache, WritesOnlyToASinkWithChannels) {
  SinkCache cache;
  SinkReport broken = Stereo(3, kFull);
  pa_channel_map_init(&broken.map);  // no channels: nothing the server would take
  cache.Update(broken);
  EXPECT_FALSE(cache.Write(0, kLevel10));
  EXPECT_TRUE(cache.TakeWrites().empty());
}

}  // namespace
}  // namespace volume

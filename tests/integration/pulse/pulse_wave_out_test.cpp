// Against the sound server of the test run, whose default sink is the null
// sink "orvane_test"; pactl is the outside witness of what the sink holds.
#include "volume/pulse/pulse_wave_out.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "pulse_support.h"

namespace volume {
namespace {

using testing::pactl;
using testing::sinkChannels;
using testing::waitFor;

const std::string kSink = "orvane_test";

// What a channel value must become on the sink: 65535 is the sink's 100%.
uint32_t sinkValueOf(uint32_t channel) {
  return static_cast<uint32_t>(std::lround(channel * 65536.0 / 65535.0));
}

class PulseWaveOutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pactl("get-default-sink").value_or(""), kSink + "\n")
        << "no test sound server: run through tools/test, or start one with orvane_start_pulse";
    saved_ = sinkChannels(kSink);
    ASSERT_EQ(saved_.size(), 2u);
    waveOut_.OnVolumeChange = [this] { ++changes_; };
    // The volume found once connected is news to the window.
    ASSERT_TRUE(waitFor([&] { return changes() == 1; }, std::chrono::seconds(5)));
    uint32_t volume = 0;
    ASSERT_TRUE(waveOut_.GetVolume(0, volume));
  }
  void TearDown() override {
    if (saved_.size() == 2) {
      pactl("set-sink-volume " + kSink + " " + std::to_string(saved_[0]) + " " +
            std::to_string(saved_[1]));
    }
  }
  // Waits for the notifications now on their way, and says how many came.
  int changes() {
    posts_.runPosted();
    return changes_;
  }

  testing::PostQueue posts_;
  PulseWaveOut waveOut_{"orvane-test", posts_.poster()};
  int changes_ = 0;
  std::vector<uint32_t> saved_;
};

TEST_F(PulseWaveOutTest, OneDeviceTheDefaultSinkWithVolume) {
  EXPECT_EQ(waveOut_.GetNumDevs(), 1u);
  WaveOutCaps caps;
  ASSERT_TRUE(waveOut_.GetDevCaps(0, caps));
  EXPECT_EQ(caps.name, testing::sinkDescription(kSink));
  EXPECT_TRUE(caps.dwSupport & WAVECAPS_VOLUME);
  uint32_t volume = 0;
  EXPECT_FALSE(waveOut_.GetDevCaps(1, caps));
  EXPECT_FALSE(waveOut_.GetVolume(1, volume));
  EXPECT_FALSE(waveOut_.SetVolume(1, 0));
}

TEST_F(PulseWaveOutTest, EverySliderLevelReachesTheSinkAndReadsBackUntold) {
  changes_ = 0;
  for (uint32_t level = 0; level <= 255; ++level) {
    const uint32_t channel = level * 256;
    const uint32_t written = channel | channel << 16;
    ASSERT_TRUE(waveOut_.SetVolume(0, written)) << level;
    uint32_t read = 0;
    ASSERT_TRUE(waveOut_.GetVolume(0, read));
    ASSERT_EQ(read, written) << "level " << level << " read at once";

    const std::vector<uint32_t> expected(2, sinkValueOf(channel));
    ASSERT_TRUE(waitFor([&] { return sinkChannels(kSink) == expected; }))
        << "level " << level << ": the sink holds " << ::testing::PrintToString(sinkChannels(kSink))
        << ", not " << sinkValueOf(channel);
  }
  // The server's own report of the last write has had time to arrive.
  uint32_t read = 0;
  ASSERT_TRUE(waitFor([&] { return waveOut_.GetVolume(0, read) && read == 0xFF00FF00; }))
      << std::hex << read;
  EXPECT_EQ(changes(), 0) << "the window's own writes are no news to it";
}

TEST_F(PulseWaveOutTest, AnotherProgramsChangeIsToldAndTheNextWriteEvensIt) {
  const int before = changes();
  ASSERT_TRUE(pactl("set-sink-volume " + kSink + " 12345 54321"));
  const uint32_t expected = 12345 | 54320u << 16;  // 54321 × 65535 ÷ 65536 = 54320.2
  ASSERT_TRUE(waitFor([&] { return changes() > before; })) << "no notification";
  uint32_t read = 0;
  ASSERT_TRUE(waveOut_.GetVolume(0, read));
  EXPECT_EQ(read, expected) << std::hex << read;

  const uint32_t channel = 100 * 256;
  ASSERT_TRUE(waveOut_.SetVolume(0, channel | channel << 16));
  const std::vector<uint32_t> even(2, sinkValueOf(channel));
  EXPECT_TRUE(waitFor([&] { return sinkChannels(kSink) == even; }))
      << ::testing::PrintToString(sinkChannels(kSink));
}

}  // namespace
}  // namespace volume

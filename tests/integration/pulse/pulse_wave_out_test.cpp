// Against the sound server of the test run, whose default sink is the null
// sink "orvane_test"; pactl is the outside witness of what the sink holds.
#include "volume/pulse/pulse_wave_out.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "pulse_support.h"

namespace volume {
namespace {

using testing::Pactl;
using testing::SinkChannels;
using testing::WaitFor;

const std::string kSink = "orvane_test";
constexpr auto kPatientStartup = std::chrono::seconds(5);  // ends as soon as the sinks are known

// What a channel value must become on the sink: 65535 is the sink's 100%.
uint32_t SinkValueOf(uint32_t channel) {
  return static_cast<uint32_t>(std::lround(channel * 65536.0 / 65535.0));
}

class PulseWaveOutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Pactl("get-default-sink").value_or(""), kSink + "\n")
        << "no test sound server: run through tools/test, or start one with orvane_start_pulse";
    saved_ = SinkChannels(kSink);
    ASSERT_EQ(saved_.size(), 2u);
  }
  void TearDown() override {
    if (saved_.size() == 2) {
      Pactl("set-sink-volume " + kSink + " " + std::to_string(saved_[0]) + " " +
            std::to_string(saved_[1]));
    }
  }

  PulseWaveOut waveOut_{"orvane-test", kPatientStartup};
  std::vector<uint32_t> saved_;
};

TEST_F(PulseWaveOutTest, TheDefaultSinkIsDeviceZeroAndEveryDeviceHasVolume) {
  const uint32_t count = waveOut_.GetNumDevs();
  ASSERT_GE(count, 1u);
  WaveOutCaps caps;
  ASSERT_TRUE(waveOut_.GetDevCaps(0, caps));
  EXPECT_EQ(caps.name, testing::SinkDescription(kSink));
  for (uint32_t device = 0; device < count; ++device) {
    ASSERT_TRUE(waveOut_.GetDevCaps(device, caps));
    EXPECT_TRUE(caps.dwSupport & WAVECAPS_VOLUME) << device;
  }
  uint32_t volume = 0;
  EXPECT_FALSE(waveOut_.GetDevCaps(count, caps));
  EXPECT_FALSE(waveOut_.GetVolume(count, volume));
  EXPECT_FALSE(waveOut_.SetVolume(count, 0));
}

TEST_F(PulseWaveOutTest, EverySliderLevelReachesTheSinkAndReadsBack) {
  for (uint32_t level = 0; level <= 255; ++level) {
    const uint32_t channel = level * 256;
    const uint32_t written = channel | channel << 16;
    ASSERT_TRUE(waveOut_.SetVolume(0, written)) << level;
    uint32_t read = 0;
    ASSERT_TRUE(waveOut_.GetVolume(0, read));
    ASSERT_EQ(read, written) << "level " << level << " read at once";

    const std::vector<uint32_t> expected(2, SinkValueOf(channel));
    ASSERT_TRUE(WaitFor([&] { return SinkChannels(kSink) == expected; }))
        << "level " << level << ": the sink holds " << ::testing::PrintToString(SinkChannels(kSink))
        << ", not " << SinkValueOf(channel);
  }
  // The server's own report of the last write has had time to arrive.
  uint32_t read = 0;
  ASSERT_TRUE(WaitFor([&] { return waveOut_.GetVolume(0, read) && read == 0xFF00FF00; }))
      << std::hex << read;
}

TEST_F(PulseWaveOutTest, AnotherProgramsChangeShowsAndTheNextWriteEvensIt) {
  ASSERT_TRUE(Pactl("set-sink-volume " + kSink + " 12345 54321"));
  const uint32_t expected = 12345 | 54320u << 16;  // 54321 × 65535 ÷ 65536 = 54320.2
  uint32_t read = 0;
  ASSERT_TRUE(WaitFor([&] { return waveOut_.GetVolume(0, read) && read == expected; }))
      << std::hex << read;

  const uint32_t channel = 100 * 256;
  ASSERT_TRUE(waveOut_.SetVolume(0, channel | channel << 16));
  const std::vector<uint32_t> even(2, SinkValueOf(channel));
  EXPECT_TRUE(WaitFor([&] { return SinkChannels(kSink) == even; }))
      << ::testing::PrintToString(SinkChannels(kSink));
}

}  // namespace
}  // namespace volume

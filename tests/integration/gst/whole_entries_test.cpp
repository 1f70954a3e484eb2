// Every entry is heard whole: two tones played one after the other to a null
// sink, as the engine plays them (the report of the first one closes it and
// opens the next), and recorded from its monitor with parec. Each tone is a
// cosine, so its first sample is a crest and a start that went missing shows
// as a recording that begins mid-wave.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "commands.h"
#include "device_test.h"
#include "sound_check.h"
#include "test_media.h"

namespace {

using namespace sound;

// LAME's tag gives the encoder's delay; the decoder adds its own, which
// decoders count one sample apart, so an MP3 entry may start a sample late:
// GStreamer 1.26's mpg123 (Debian 13) always does, Debian 12 now and then.
constexpr size_t kMp3StartSlack = 1;

struct Case {
  const char* name;
  bool mp3;       // as LAME writes it: the decoder trims the encoder's delay and padding
  bool prepared;  // the next entry prepared ahead, or opened anew at the report
};

}  // namespace

// Run as the engine runs it, with the next entry prepared ahead or not: the
// tones may then meet with no silence between them, and each is still heard
// whole. How long a silence there is, is the benchmark's figure.
class WholeEntries : public DeviceTest, public ::testing::WithParamInterface<Case> {};

TEST_P(WholeEntries, EachEntryIsHeardFromItsFirstSampleToItsLast) {
  const Case& c = GetParam();
  ASSERT_TRUE(succeeds("pactl info")) << "needs a PulseAudio server; tools/test starts one";
  OwnSink sink;
  ASSERT_TRUE(sink.made()) << "pactl could not make a null sink";
  const std::vector<std::vector<int16_t>> tones = {cosine(100), cosine(50)};
  std::vector<std::string> files = {wavOf("first-tone.wav", tones[0]),
                                    wavOf("second-tone.wav", tones[1])};
  if (c.mp3) {
    files[0] = testmedia::lameMp3(files[0], "first-tone.mp3", kHalfSecond);
    files[1] = testmedia::lameMp3(files[1], "second-tone.mp3", kHalfSecond);
  }
  media::GstMediaOptions options = quiet();
  options.audioSink = "pulsesink device=" + sink.name();
  device = make(options);

  MonitorRecording recording(sink.name(), testmedia::folder() + "/monitor.raw");
  ASSERT_TRUE(recording.started()) << "parec did not record";
  for (size_t entry = 0; entry < 2; ++entry) {
    device->DeviceClose();
    open(files[entry]);
    device->DevicePlay();
    device->DevicePrepare(c.prepared && entry == 0 ? files[1] : "");
    ASSERT_TRUE(waitForReports(entry + 1));
    ASSERT_EQ(reports[entry].position, reports[entry].length) << "entry " << entry;
    ASSERT_EQ(reports[entry].mode, media::ModeStopped) << "entry " << entry;
  }
  ui.pumpFor(200ms);  // the sound server's own latency
  std::vector<int16_t> left = recording.stop();

  // The stretches of sound, put together, are the two tones one after the other.
  auto runs = soundsIn(left);
  std::string found;
  std::vector<int16_t> sound;
  for (auto [first, end] : runs) {
    found += " [" + std::to_string(first) + ", " + std::to_string(end) + ")";
    sound.insert(sound.end(), left.begin() + first, left.begin() + end);
  }
  const size_t slack = c.mp3 ? kMp3StartSlack : 0;
  ASSERT_LE(sound.size(), 2u * kHalfSecond) << "no sample more than made:" << found;
  ASSERT_GE(sound.size(), 2u * (kHalfSecond - slack))
      << "every sample heard:" << found << " of " << left.size();
  ASSERT_LE(runs.size(), 2u) << found;
  // Where each entry's start went missing, if any: the split that hears both
  // tones best.
  const size_t missing = 2u * kHalfSecond - sound.size();
  double best = -1;
  std::vector<std::vector<int16_t>> heard, made;
  for (size_t first = 0; first <= std::min(missing, slack); ++first) {
    const size_t second = missing - first;
    if (second > slack) continue;
    const size_t split = kHalfSecond - first;
    std::vector<std::vector<int16_t>> h = {{sound.begin(), sound.begin() + split},
                                           {sound.begin() + split, sound.end()}};
    std::vector<std::vector<int16_t>> m = {{tones[0].begin() + first, tones[0].end()},
                                           {tones[1].begin() + second, tones[1].end()}};
    const double worse = std::max(rmsDifference(h[0], m[0]), rmsDifference(h[1], m[1]));
    if (best < 0 || worse < best) best = worse, heard = h, made = m;
  }
  for (size_t entry = 0; entry < 2; ++entry) {
    SCOPED_TRACE("entry " + std::to_string(entry));
    ASSERT_GT(heard[entry][0], kAmplitude / 4) << "starts at its first crest";
    // The sink's volume is 100%: a WAV comes out as it went in; an MP3 as
    // near as its coding lets it (about 170 here; a sample off, some 390).
    EXPECT_LE(rmsDifference(heard[entry], made[entry]), c.mp3 ? 250 : 1) << "heard as it was made";
  }
}

INSTANTIATE_TEST_SUITE_P(Device, WholeEntries,
                         ::testing::Values(Case{"WavPrepared", false, true},
                                           Case{"WavReopened", false, false},
                                           Case{"Mp3Prepared", true, true},
                                           Case{"Mp3Reopened", true, false}),
                         [](const auto& testCase) { return testCase.param.name; });

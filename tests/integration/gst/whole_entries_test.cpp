// Every entry is heard whole: two tones played one after the other to a null
// sink, as the engine plays them (the report of the first one closes it and
// opens the next), and recorded from its monitor with parec. Each tone is a
// cosine, so its first sample is a crest and a start that went missing shows
// as a recording that begins mid-wave.
//
// The sink is the test's own, made with norewinds=1. A sink that rewinds
// mixes a new stream into what it has rendered but not yet played, which its
// monitor has passed on to the recorder already: the recording would miss
// what was rewound of a start that a sound card plays.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>
#include <vector>

#include "commands.h"
#include "device_test.h"
#include "test_media.h"

extern char** environ;

namespace {

constexpr int kRate = 44100;
constexpr int kFrames = kRate / 2;  // 0.5 s
constexpr double kAmplitude = 8000;

// Samples per period: 441 Hz and 882 Hz, with crests at both ends.
std::vector<int16_t> cosine(int period) {
  std::vector<int16_t> samples(kFrames);
  for (int n = 0; n < kFrames; ++n)
    samples[n] = static_cast<int16_t>(std::lround(kAmplitude * std::cos(2 * M_PI * n / period)));
  return samples;
}

void put(std::string& bytes, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
}

// A 16-bit stereo WAV at 44.1 kHz, both channels alike.
std::string wavOf(const std::string& name, const std::vector<int16_t>& samples) {
  std::string data;
  for (int16_t s : samples) {
    put(data, static_cast<uint16_t>(s), 2);
    put(data, static_cast<uint16_t>(s), 2);
  }
  std::string bytes = "RIFF";
  put(bytes, static_cast<uint32_t>(36 + data.size()), 4);
  bytes += "WAVEfmt ";
  put(bytes, 16, 4);
  put(bytes, 1, 2);  // PCM
  put(bytes, 2, 2);
  put(bytes, kRate, 4);
  put(bytes, kRate * 4, 4);
  put(bytes, 4, 2);
  put(bytes, 16, 2);
  bytes += "data";
  put(bytes, static_cast<uint32_t>(data.size()), 4);
  return testmedia::bytesFile(name, bytes + data);
}

// A null sink that never rewinds, for as long as the test runs.
class OwnSink {
 public:
  OwnSink() : name_("orvane_whole_" + std::to_string(getpid())) {
    module_ = output("pactl load-module module-null-sink norewinds=1 sink_name=" + name_);
    while (!module_.empty() && (module_.back() == '\n' || module_.back() == ' '))
      module_.pop_back();
  }
  ~OwnSink() {
    if (made()) succeeds("pactl unload-module " + module_);
  }
  bool made() const { return !module_.empty(); }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::string module_;
};

// parec on a sink's monitor, writing raw samples to a file.
class MonitorRecording {
 public:
  MonitorRecording(const std::string& sink, const std::string& path) : path_(path) {
    std::vector<std::string> args = {
        "parec",          "-d",           sink + ".monitor", "--raw",
        "--format=s16le", "--rate=44100", "--channels=2",    "--latency-msec=20"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "parec", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~MonitorRecording() { stop(); }

  // The monitor sends silence all along: once some has come, it records.
  bool started() const {
    for (int i = 0; pid_ > 0 && i < 200; ++i) {
      std::error_code error;
      if (std::filesystem::file_size(path_, error) > 4096) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  // The left channel of what was recorded.
  std::vector<int16_t> stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    std::string bytes = testmedia::bytesOf(path_);
    std::vector<int16_t> left(bytes.size() / 4);
    for (size_t i = 0; i < left.size(); ++i) std::memcpy(&left[i], bytes.data() + 4 * i, 2);
    return left;
  }

 private:
  std::string path_;
  pid_t pid_ = -1;
};

// [first, end) of each stretch of sound; four quiet frames end one (a cosine
// of these periods has at most one zero sample in a row).
std::vector<std::pair<size_t, size_t>> soundsIn(const std::vector<int16_t>& left) {
  std::vector<std::pair<size_t, size_t>> runs;
  size_t first = 0, quiet = 0;
  bool inSound = false;
  for (size_t i = 0; i < left.size(); ++i) {
    if (std::abs(left[i]) > 2) {
      if (!inSound) first = i;
      inSound = true;
      quiet = 0;
    } else if (inSound && ++quiet == 4) {
      runs.emplace_back(first, i - 3);
      inSound = false;
    }
  }
  if (inSound) runs.emplace_back(first, left.size());
  return runs;
}

// The root-mean-square difference between what was heard and the tone: 0
// for a sound that came out as it went in; one sample early or late would
// make it some 350 (441 Hz) or 700 (882 Hz).
double rmsDifference(const std::vector<int16_t>& heard, const std::vector<int16_t>& tone) {
  double sum = 0;
  for (size_t i = 0; i < tone.size(); ++i) {
    double d = heard[i] - static_cast<double>(tone[i]);
    sum += d * d;
  }
  return std::sqrt(sum / static_cast<double>(tone.size()));
}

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
    files[0] = testmedia::lameMp3(files[0], "first-tone.mp3", kFrames);
    files[1] = testmedia::lameMp3(files[1], "second-tone.mp3", kFrames);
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
  ASSERT_EQ(sound.size(), 2u * kFrames)
      << "every sample heard, and no more:" << found << " of " << left.size();
  ASSERT_LE(runs.size(), 2u) << found;
  for (size_t entry = 0; entry < 2; ++entry) {
    SCOPED_TRACE("entry " + std::to_string(entry));
    std::vector<int16_t> heard(sound.begin() + entry * kFrames,
                               sound.begin() + (entry + 1) * kFrames);
    ASSERT_GT(heard[0], kAmplitude / 4) << "starts at its first crest";
    // The sink's volume is 100%: a WAV comes out as it went in; an MP3 as
    // near as its coding lets it (about 170 here; a sample off, some 390).
    EXPECT_LE(rmsDifference(heard, tones[entry]), c.mp3 ? 250 : 1) << "heard as it was made";
  }
}

INSTANTIATE_TEST_SUITE_P(Device, WholeEntries,
                         ::testing::Values(Case{"WavPrepared", false, true},
                                           Case{"WavReopened", false, false},
                                           Case{"Mp3Prepared", true, true},
                                           Case{"Mp3Reopened", true, false}),
                         [](const auto& testCase) { return testCase.param.name; });

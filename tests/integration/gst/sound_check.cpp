/*
 * Makes the test tones and their WAV files, a PulseAudio null sink of the test's own, and a parec
 * recording of that sink's monitor, then splits what was recorded into stretches of sound and
 * compares them with the tones. A test first makes an OwnSink, then starts a MonitorRecording on
 * it and waits for started() before any sound is played, so the recording's opening silence is
 * already flowing. stop() ends parec and hands back the left channel, which soundsIn and
 * rmsDifference then judge. The sink is unloaded when its OwnSink goes out of scope.
 */
#include "sound_check.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>

#include "commands.h"
#include "test_media.h"

// Passed to posix_spawnp so that parec gets the test's own environment, and with it whichever
// sound server the test uses.
extern char** environ;

namespace sound {

namespace {

// Appends the low `size` bytes of value, least significant first, as RIFF wants: 0x1234 with size
// 2 gives 0x34, 0x12.
void put(std::string& bytes, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
}

}  // namespace

std::vector<int16_t> cosine(int period, int frames) {
  std::vector<int16_t> samples(static_cast<size_t>(frames));
  // With period 100, n = 0 gives the crest 8000, n = 25 gives 0 and n = 50 gives -8000, a 441 Hz
  // tone at 44.1 kHz.
  for (int n = 0; n < frames; ++n)
    samples[static_cast<size_t>(n)] =
        static_cast<int16_t>(std::lround(kAmplitude * std::cos(2 * M_PI * n / period)));
  return samples;
}

std::string wavBytes(const std::vector<int16_t>& samples) {
  std::string data;
  // Each mono sample is written twice, left then right, so that every frame is 4 bytes.
  for (int16_t s : samples) {
    put(data, static_cast<uint16_t>(s), 2);
    put(data, static_cast<uint16_t>(s), 2);
  }
  std::string bytes = "RIFF";
  // The RIFF size counts everything after its own 8 bytes: "WAVE" (4), the fmt chunk (24) and the
  // data header (8) make 36, plus the data. Half a second of samples gives 88200 data bytes and
  // 88236 here.
  put(bytes, static_cast<uint32_t>(36 + data.size()), 4);
  bytes += "WAVEfmt ";
  // A 16-byte PCM fmt chunk: 2 channels, a byte rate of kRate times 4, 4-byte frames and 16 bits a
  // sample.
  put(bytes, 16, 4);
  put(bytes, 1, 2);  // PCM
  put(bytes, 2, 2);
  put(bytes, kRate, 4);
  put(bytes, kRate * 4, 4);
  put(bytes, 4, 2);
  put(bytes, 16, 2);
  bytes += "data";
  put(bytes, static_cast<uint32_t>(data.size()), 4);
  return bytes + data;
}

std::string wavOf(const std::string& name, const std::vector<int16_t>& samples) {
  return testmedia::bytesFile(name, wavBytes(samples));
}

// A name of its own each time: a sink unloaded just before may still be there.
OwnSink::OwnSink() {
  static int made = 0;
  // The counter is per process and the pid tells processes apart, so no two sinks share a name.
  name_ = "orvane_whole_" + std::to_string(getpid()) + "_" + std::to_string(++made);
  module_ = output("pactl load-module module-null-sink norewinds=1 sink_name=" + name_);
  while (!module_.empty() && (module_.back() == '\n' || module_.back() == ' ')) module_.pop_back();
}

OwnSink::~OwnSink() {
  if (made()) succeeds("pactl unload-module " + module_);
}

MonitorRecording::MonitorRecording(const std::string& sink, const std::string& path) : path_(path) {
  std::vector<std::string> args = {
      "parec",          "-d",           sink + ".monitor", "--raw",
      "--format=s16le", "--rate=44100", "--channels=2",    "--latency-msec=20"};
  std::vector<char*> argv;
  // The pointers point into args, which must live until the spawn is over.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // On failure pid_ stays -1, so started() gives up at once and stop() only reads whatever the
  // file holds.
  if (posix_spawnp(&pid_, "parec", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
}

bool MonitorRecording::started() const {
  // Up to 200 tries 10 ms apart, some 2 s in all, for more than 4096 bytes, which is over 1024
  // frames.
  for (int i = 0; pid_ > 0 && i < 200; ++i) {
    std::error_code error;
    if (std::filesystem::file_size(path_, error) > 4096) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

std::vector<int16_t> MonitorRecording::stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    // Reset so that the destructor's call to stop() does not signal or wait again.
    pid_ = -1;
  }
  std::string bytes = testmedia::bytesOf(path_);
  // A trailing partial frame is dropped; the first two bytes of each 4-byte frame are its left
  // sample.
  std::vector<int16_t> left(bytes.size() / 4);
  for (size_t i = 0; i < left.size(); ++i) std::memcpy(&left[i], bytes.data() + 4 * i, 2);
  return left;
}

std::vector<std::pair<size_t, size_t>> soundsIn(const std::vector<int16_t>& left) {
  std::vector<std::pair<size_t, size_t>> runs;
  size_t first = 0, quiet = 0;
  bool inSound = false;
  for (size_t i = 0; i < left.size(); ++i) {
    // Anything beyond ±2 counts as sound, and up to three quiet samples in a row stay inside a
    // stretch.
    if (std::abs(left[i]) > 2) {
      if (!inSound) first = i;
      inSound = true;
      quiet = 0;
    } else if (inSound && ++quiet == 4) {
      // i - 3 is the first of the four quiet samples: sound at 10..19 and quiet at 20..23 gives
      // [10, 20).
      runs.emplace_back(first, i - 3);
      inSound = false;
    }
  }
  // A stretch still going at the end of the recording closes at its last sample.
  if (inSound) runs.emplace_back(first, left.size());
  return runs;
}

double rmsDifference(const std::vector<int16_t>& heard, const std::vector<int16_t>& tone) {
  double sum = 0;
  // Only tone.size() samples are compared, so heard must be at least that long.
  for (size_t i = 0; i < tone.size(); ++i) {
    double d = heard[i] - static_cast<double>(tone[i]);
    sum += d * d;
  }
  return std::sqrt(sum / static_cast<double>(tone.size()));
}

}  // namespace sound

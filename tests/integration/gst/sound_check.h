// Tones to tell entries apart by, a null sink of the test's own that never
// rewinds, and what its monitor heard.
//
// The sink is made with norewinds=1. A sink that rewinds mixes a new stream
// into what it has rendered but not yet played, which its monitor has passed
// on to the recorder already: the recording would miss what was rewound of a
// start that a sound card plays.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sound {

constexpr int kRate = 44100;
constexpr int kHalfSecond = kRate / 2;
constexpr double kAmplitude = 8000;

// A cosine of this many samples a period, with a crest at its first sample,
// so that a start that went missing shows as a sound that begins mid-wave.
std::vector<int16_t> cosine(int period, int frames = kHalfSecond);

// A 16-bit stereo WAV at 44.1 kHz, both channels alike, as the bytes of a
// file and as a file in the tests' folder.
std::string wavBytes(const std::vector<int16_t>& samples);
std::string wavOf(const std::string& name, const std::vector<int16_t>& samples);

// A null sink that never rewinds, for as long as the object lives.
class OwnSink {
 public:
  OwnSink();
  ~OwnSink();
  bool made() const { return !module_.empty(); }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::string module_;
};

// parec on a sink's monitor, writing raw samples to a file.
class MonitorRecording {
 public:
  MonitorRecording(const std::string& sink, const std::string& path);
  ~MonitorRecording() { stop(); }

  // The monitor sends silence all along: once some has come, it records.
  bool started() const;
  // The left channel of what was recorded.
  std::vector<int16_t> stop();

 private:
  std::string path_;
  pid_t pid_ = -1;
};

// [first, end) of each stretch of sound; four quiet frames end one (a cosine
// of the periods used here has at most one zero sample in a row).
std::vector<std::pair<size_t, size_t>> soundsIn(const std::vector<int16_t>& left);

// The root-mean-square difference between what was heard and the tone: 0
// for a sound that came out as it went in; one sample early or late would
// make it some 350 (441 Hz) or 700 (882 Hz).
double rmsDifference(const std::vector<int16_t>& heard, const std::vector<int16_t>& tone);

}  // namespace sound

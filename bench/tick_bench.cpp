// The cost of one timer tick (seek knob, then volume knob), and of planning
// the next one, while a real GStreamer device plays a WAV to a synchronised
// fake sink, with the system volume read through the PulseAudio device list
// when a sound server is there (tools/bench starts one).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "fakes/fake_platform.h"
#include "head/head_form.h"
#include "instr/instruction.h"
#include "media/gst/gst_media_device.h"
#include "volume/pulse/pulse_wave_out.h"

namespace {

std::string makeWav() {
  std::string path = std::filesystem::temp_directory_path() / "orvane-tick-bench.wav";
  std::string command =
      "gst-launch-1.0 -q audiotestsrc num-buffers=2000 ! audioconvert ! wavenc ! filesink "
      "location=" +
      path;
  if (std::system(command.c_str()) != 0) std::abort();
  return path;
}

// A real GStreamer device playing a WAV to a synchronised fake sink, in a
// window whose volume device is the sound server's when there is one.
class PlayingWindow {
 public:
  PlayingWindow()
      : wav_(makeWav()),
        folder_(std::filesystem::temp_directory_path() / "orvane-tick-bench"),
        // Posted work is dropped: the benchmark never needs the completion report.
        device_([](std::function<void()>) {}, {.audioSink = "fakesink sync=true"}),
        waveOut_("Orvane tick benchmark", nullptr),
        instruction_(platform_) {
    std::filesystem::create_directories(folder_);
    { std::ofstream(folder_ + "/cur.lst") << wav_ << "\r\n"; }
    uint32_t volume = 0;
    for (int i = 0; i < 500 && !waveOut_.GetVolume(0, volume); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    head_ = std::make_unique<THeadForm>(platform_, device_, waveOut_, instruction_,
                                        folder_ + "/orvane");
    head_->FormCreate();
    head_->Engine->PlayIndex(0);
  }
  ~PlayingWindow() {
    head_->FormClose();
    device_.DeviceClose();
    std::filesystem::remove_all(folder_);
    std::filesystem::remove(wav_);
  }
  THeadForm& head() { return *head_; }
  bool playing() { return device_.DeviceMode() == media::ModePlaying; }

 private:
  std::string wav_;
  std::string folder_;
  media::GstMediaDevice device_;
  volume::PulseWaveOut waveOut_;
  FakePlatform platform_;
  Tinstruction instruction_;
  std::unique_ptr<THeadForm> head_;
};

void BM_TimerTickWhilePlaying(benchmark::State& state) {
  PlayingWindow window;
  state.counters["volume_device"] = window.head().VolumeDevice;
  for (auto _ : state) window.head().postimerTimer();
  state.counters["playing"] = window.playing();
}
BENCHMARK(BM_TimerTickWhilePlaying)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// What the event loop pays each time it is about to wait while a file plays:
// the plan of the next tick (the position, the length, the next pixel).
void BM_TickPlanWhilePlaying(benchmark::State& state) {
  PlayingWindow window;
  window.head().postimerTimer();
  for (auto _ : state) benchmark::DoNotOptimize(window.head().postimerDue());
  state.counters["playing"] = window.playing();
}
BENCHMARK(BM_TickPlanWhilePlaying)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();

// The cost of one 50 ms timer tick (seek knob, then volume knob) while a
// real GStreamer device plays a WAV to a synchronised fake sink, with the
// system volume read through the PulseAudio device list when a sound server
// is there (tools/bench starts one).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

void BM_TimerTickWhilePlaying(benchmark::State& state) {
  std::string wav = makeWav();
  std::string folder = std::filesystem::temp_directory_path() / "orvane-tick-bench";
  std::filesystem::create_directories(folder);
  { std::ofstream(folder + "/cur.lst") << wav << "\r\n"; }

  // Posted work is dropped: the benchmark never needs the completion report.
  media::GstMediaDevice device([](std::function<void()>) {}, {.audioSink = "fakesink sync=true"});
  volume::PulseWaveOut waveOut("Orvane tick benchmark", nullptr);
  uint32_t volume = 0;
  for (int i = 0; i < 500 && !waveOut.GetVolume(0, volume); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  FakePlatform platform;
  Tinstruction instruction(platform);
  THeadForm head(platform, device, waveOut, instruction, folder + "/orvane");
  head.FormCreate();
  head.Engine->PlayIndex(0);
  state.counters["volume_device"] = head.VolumeDevice;
  for (auto _ : state) head.postimerTimer();
  state.counters["playing"] = device.DeviceMode() == media::ModePlaying;
  head.FormClose();
  device.DeviceClose();
  std::filesystem::remove_all(folder);
  std::filesystem::remove(wav);
}
BENCHMARK(BM_TimerTickWhilePlaying)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();

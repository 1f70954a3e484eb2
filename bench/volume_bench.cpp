// The volume half of the player's 50 ms tick reads the output volume: it must
// cost far less than a tick. Needs a sound server with a sink, as the tests do.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "volume/pulse/pulse_wave_out.h"

namespace {

// Waits (here, not in the adapter) until the server's sinks are known.
volume::PulseWaveOut& Connected() {
  static volume::PulseWaveOut waveOut("orvane-bench", nullptr);
  uint32_t volume = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!waveOut.GetVolume(0, volume) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return waveOut;
}

bool Served(volume::PulseWaveOut& waveOut) {
  uint32_t volume = 0;
  return waveOut.GetVolume(0, volume);
}

void BM_GetVolume(benchmark::State& state) {
  volume::PulseWaveOut& waveOut = Connected();
  if (!Served(waveOut)) {
    state.SkipWithError("no sound server with a sink");
    return;
  }
  uint32_t volume = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(waveOut.GetVolume(0, volume));
    benchmark::DoNotOptimize(volume);
  }
}
BENCHMARK(BM_GetVolume);

// What a slider drag costs the caller: the cache update and queueing the
// request; sending and the server's answer happen in the libpulse thread.
// A fixed count keeps the server's backlog small.
void BM_SetVolume(benchmark::State& state) {
  volume::PulseWaveOut& waveOut = Connected();
  if (!Served(waveOut)) {
    state.SkipWithError("no sound server with a sink");
    return;
  }
  uint32_t level = 0;
  for (auto _ : state) {
    const uint32_t channel = (level++ & 0xFF) * 256;
    benchmark::DoNotOptimize(waveOut.SetVolume(0, channel | channel << 16));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // untimed: the server catches up
}
BENCHMARK(BM_SetVolume)->Iterations(20000);

}  // namespace

BENCHMARK_MAIN();

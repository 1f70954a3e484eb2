// The engine on a playlist of a million entries: loading a playlist file and
// filling the list box, the list operations that redraw it, saving, and the
// memory the playlist holds against the bytes of its paths.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <filesystem>
#include <string>

#include "advplayer/orvane.h"
#include "fakes/fake_media_device.h"
#include "fakes/fake_platform.h"
#include "forms/form.h"
#include "million_playlist.h"

namespace {

using million_playlist::folder;
using million_playlist::kEntries;

size_t heapInUse() {
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

struct Player {
  forms::Form form{"head", {0, 0, 275, 400}};
  forms::ListBox list{form, "list", {8, 120, 259, 270}};
  forms::Label title{form, "namefile", {}, "", {}, forms::kWhite};
  forms::Label status{form, "status", {}, "", {}, forms::kWhite};
  FakeMediaDevice device;
  FakePlatform platform;
  Orvane engine{device, list, title, status, platform};
};

// One loaded player shared by the list benchmarks (deleting shrinks it a little).
Player& loaded() {
  static Player* player = [] {
    auto* made = new Player;
    made->engine.LoadPlaylist(folder().playlist());
    return made;
  }();
  return *player;
}

void BM_LoadPlaylist(benchmark::State& state) {
  Player player;
  size_t held = 0;
  for (auto _ : state) {
    state.PauseTiming();
    player.engine.ClearPlaylist();
    size_t before = heapInUse();
    state.ResumeTiming();
    player.engine.LoadPlaylist(folder().playlist());
    benchmark::DoNotOptimize(player.list.line(kEntries - 1));
    held = heapInUse() - before;
  }
  if (player.list.count() != kEntries || !player.platform.boxes.empty()) {
    state.SkipWithError("the playlist did not load whole");
  }
  double pathBytes = static_cast<double>(player.engine.Paths().byteSize());
  state.counters["entries"] = player.list.count();
  state.counters["path_MB"] = pathBytes / 1e6;
  state.counters["held_MB"] = static_cast<double>(held) / 1e6;
  state.counters["held_per_path_byte"] = static_cast<double>(held) / pathBytes;
}
BENCHMARK(BM_LoadPlaylist)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DeleteSelected(benchmark::State& state) {
  Player& player = loaded();
  player.engine.SetShowNumbers(state.range(0) != 0);
  for (auto _ : state) {
    player.list.setItemIndex(player.list.count() / 2);
    player.engine.DeleteSelected();
  }
  player.engine.SetShowNumbers(true);
}
BENCHMARK(BM_DeleteSelected)->ArgName("numbers")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_SetShowNumbers(benchmark::State& state) {
  Player& player = loaded();
  player.list.setItemIndex(player.list.count() - 1);
  bool show = false;
  for (auto _ : state) {
    player.engine.SetShowNumbers(show);
    benchmark::DoNotOptimize(player.list.line(player.list.itemIndex()));
    show = !show;
  }
  player.engine.SetShowNumbers(true);
}
BENCHMARK(BM_SetShowNumbers)->Unit(benchmark::kMicrosecond);

void BM_RefreshList(benchmark::State& state) {
  Player& player = loaded();
  for (auto _ : state) {
    player.engine.RefreshList();
    benchmark::DoNotOptimize(player.list.line(player.list.count() - 1));
  }
}
BENCHMARK(BM_RefreshList)->Unit(benchmark::kMicrosecond);

void BM_SavePlaylist(benchmark::State& state) {
  Player player;
  player.engine.LoadPlaylist(folder().playlist());
  for (auto _ : state) player.engine.SavePlaylist(folder().saved());
  if (!player.platform.boxes.empty()) state.SkipWithError("the save failed");
  state.counters["file_MB"] =
      static_cast<double>(std::filesystem::file_size(folder().saved())) / 1e6;
}
BENCHMARK(BM_SavePlaylist)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();

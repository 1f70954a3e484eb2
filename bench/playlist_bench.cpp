// The engine on a playlist of a million entries: loading a playlist file
// (the player's own, and the same entries as the M3U8 another player
// exports) and filling the list box, the list operations that redraw it,
// saving (replacing the file, and rewriting a hard-linked one in place
// through its journal), and the memory the playlist holds against the bytes
// of its paths.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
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

// The million entries as another player exports them: a header, then each
// path after its #EXTINF line (arg 1) or alone (arg 0), ended by LF.
std::string m3u8Playlist(bool withExtinf) {
  const std::string path = folder().playlist() + (withExtinf ? ".extinf.m3u8" : ".m3u8");
  if (std::filesystem::exists(path)) return path;
  std::ofstream out(path, std::ios::binary);
  out << "#EXTM3U\n";
  for (int i = 0; i < kEntries; ++i) {
    if (withExtinf)
      out << "#EXTINF:" << 120 + i % 200 << ",Artist " << i % 997 << " - Track " << i << "\n";
    out << million_playlist::pathOf(i) << "\n";
  }
  return path;
}

void loadTimed(benchmark::State& state, const std::string& playlist) {
  Player player;
  size_t held = 0;
  for (auto _ : state) {
    state.PauseTiming();
    player.engine.ClearPlaylist();
    size_t before = heapInUse();
    state.ResumeTiming();
    player.engine.LoadPlaylist(playlist);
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

void BM_LoadPlaylist(benchmark::State& state) {
  loadTimed(state, folder().playlist());
}
BENCHMARK(BM_LoadPlaylist)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadM3u8(benchmark::State& state) {
  loadTimed(state, m3u8Playlist(state.range(0) != 0));
}
BENCHMARK(BM_LoadM3u8)
    ->ArgName("extinf")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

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

// A cur.lst with a second hard link is rewritten where it is, its new text
// first going whole to the journal beside it.
void BM_SavePlaylistInPlace(benchmark::State& state) {
  Player player;
  player.engine.LoadPlaylist(folder().playlist());
  const std::string target = folder().saved() + ".linked", other = target + ".other";
  player.engine.SavePlaylist(target);
  ::link(target.c_str(), other.c_str());
  for (auto _ : state) player.engine.SavePlaylist(target);
  if (!player.platform.boxes.empty() || std::filesystem::hard_link_count(target) != 2) {
    state.SkipWithError("the save in place failed");
  }
  std::filesystem::remove(other);
}
BENCHMARK(BM_SavePlaylistInPlace)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();

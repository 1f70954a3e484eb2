// The playlist readers on large and hostile files: what a read of each
// costs, off the window's thread now, but still the time until the list
// shows what was loaded. The hostile ones are those that cost the square of
// their size before the readers were linear.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "advplayer/playlist_file.h"

namespace {

// Ends with the 7-character "<track>"; the hostile inputs keep it open, while millionTracks cuts
// it off so each entry opens its own.
const std::string kHead =
    "<?xml version=\"1.0\"?><playlist xmlns=\"http://xspf.org/ns/0/\"><trackList><track>";

// One reservation up front, so building a 4 MB input costs one allocation.
std::string repeated(const std::string& text, size_t times) {
  std::string all;
  all.reserve(text.size() * times);
  for (size_t i = 0; i < times; ++i) all += text;
  return all;
}

std::string millionTracks() {
  std::string text = kHead.substr(0, kHead.size() - 7);
  for (int i = 0; i < 1'000'000; ++i) {
    // i % 997 spreads the entries over 997 folder names, and i keeps every path distinct.
    text += "<track><location>file:///home/listener/Music/Artist%20" + std::to_string(i % 997) +
            "/" + std::to_string(i) + "%20-%20Track.mp3</location></track>\n";
  }
  return text + "</trackList></playlist>\n";
}

class File {
 public:
  File(const char* name, const std::string& bytes) {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-bench.XXXXXX").string();
    folder_ = mkdtemp(pattern.data()) ? pattern : "";
    path_ = folder_ + "/" + name;
    // The temporary stream is flushed and closed at the end of this statement, before any read.
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  ~File() { std::filesystem::remove_all(folder_); }
  const std::string& path() const { return path_; }

 private:
  std::string folder_, path_;
};

void readEach(benchmark::State& state, const char* name, const std::function<std::string()>& make) {
  // The file is written once, outside the timed loop, so only the reads are timed.
  File file(name, make());
  size_t entries = 0;
  for (auto _ : state) {
    PlaylistFile read = readPlaylistFile(file.path(), NestedPlaylists::Expanded);
    // Holds the last read's count for the "entries" counter.
    entries = read.paths.size();
    benchmark::DoNotOptimize(read);
  }
  state.counters["entries"] = static_cast<double>(entries);
}

void BM_AmpersandFlood4MB(benchmark::State& state) {
  // 800,000 copies of the 5-byte "&amp;" make 4,000,000 bytes inside one location.
  readEach(state, "amp.xspf", [] {
    return kHead + "<location>/m/" + repeated("&amp;", 800'000) +
           "</location></track>"
           "</trackList></playlist>";
  });
}
// Iterations(5) gives a fixed count of reads instead of letting the library choose one.
BENCHMARK(BM_AmpersandFlood4MB)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BareAmpersands4MB(benchmark::State& state) {
  readEach(state, "bare.xspf",
           [] { return kHead + "<location>" + std::string(4 << 20, '&') + "</location>"; });
}
BENCHMARK(BM_BareAmpersands4MB)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MillionEmptyLines(benchmark::State& state) {
  // Has no header line; the next case has the same lines under "#EXTM3U".
  readEach(state, "empty.lst", [] { return std::string(1'000'000, '\n'); });
}
BENCHMARK(BM_MillionEmptyLines)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MillionEmptyM3uLines(benchmark::State& state) {
  readEach(state, "empty.m3u", [] { return "#EXTM3U\n" + std::string(1'000'000, '\n'); });
}
BENCHMARK(BM_MillionEmptyM3uLines)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MillionUnclosedLocations(benchmark::State& state) {
  // 1,000,000 ten-byte "<location>" openings, none closed.
  readEach(state, "open.xspf", [] { return kHead + repeated("<location>", 1'000'000); });
}
BENCHMARK(BM_MillionUnclosedLocations)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MillionTrackXspf(benchmark::State& state) {
  readEach(state, "million.xspf", millionTracks);
}
BENCHMARK(BM_MillionTrackXspf)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();

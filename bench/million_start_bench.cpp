// The start with a long playlist: from starting the executable to its main
// window mapped, with a 1,000,000-entry cur.lst (70 MB) against an empty one
// and a 2 GB sparse one, in alternating rounds (each start in a folder of its
// own, so the rounds differ only in cur.lst). Then the memory the million
// entries add to the started player, against the bytes of their paths.
// Given a second build (another commit's), its starts join the same rounds,
// so that a comparison of the two meets the same load.
//
// Usage: million_start_bench PATH-TO-ORVANE [PATH-TO-OTHER-ORVANE]   (needs DISPLAY)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "million_playlist.h"
#include "player_start.h"

namespace {

namespace fs = std::filesystem;
using namespace player_start;

constexpr int kRounds = 9;

struct Start {
  std::string name;
  std::string binary;
  std::vector<double> times;
  long residentKb = 0;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The player, copied into a folder of its own beside a cur.lst made by `fill`.
template <typename Fill>
std::string playerIn(const fs::path& folder, const std::string& original, Fill fill) {
  fs::create_directories(folder);
  player_start::copyPlayer(original, folder);
  std::ofstream cur(folder / "cur.lst", std::ios::binary);
  fill(cur);
  cur.close();
  return folder / "orvane";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s PATH-TO-ORVANE [PATH-TO-OTHER-ORVANE]\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  fs::path root = fs::temp_directory_path() / "orvane-million-start-bench";
  size_t pathBytes = 0;
  std::vector<Start> starts;
  for (int given = 1; given < argc; ++given) {
    const std::string build = given == 1 ? "" : " (other build)";
    const fs::path folder = root / std::to_string(given);
    starts.push_back({"empty cur.lst" + build,
                      playerIn(folder / "empty", argv[given], [](std::ofstream&) {}),
                      {}});
    starts.push_back(
        {"1,000,000 entries" + build,
         playerIn(folder / "million", argv[given],
                  [&](std::ofstream& out) { pathBytes = million_playlist::writeEntries(out); }),
         {}});
    starts.push_back({"2 GB sparse cur.lst" + build,
                      playerIn(folder / "sparse", argv[given], [](std::ofstream&) {}),
                      {}});
    fs::resize_file(folder / "sparse" / "cur.lst", uintmax_t{2} << 30);
  }

  // Every other round runs backwards: the first start of a round pays more,
  // and no build or list may be first each time.
  for (int round = 0; round < kRounds; ++round) {
    for (size_t i = 0; i < starts.size(); ++i) {
      Start& start = starts[round % 2 == 0 ? i : starts.size() - 1 - i];
      pid_t pid = 0;
      start.times.push_back(millisecondsToMap(display, start.binary, pid));
      if (round == 0) {  // the window may show before a long list is in: give it time
        std::this_thread::sleep_for(std::chrono::seconds(3));
        start.residentKb = residentKilobytes(pid);
      }
      stopPlayer(pid);
    }
  }

  for (const Start& start : starts) {
    const size_t sameBuildsEmpty = static_cast<size_t>(&start - starts.data()) / 3 * 3;
    const double empty = median(starts[sameBuildsEmpty].times);
    std::printf(
        "start to mapped window, %s: median %.0f ms (min %.0f, max %.0f), %.2fx empty; "
        "resident %.1f MB\n",
        start.name.c_str(), median(start.times),
        *std::min_element(start.times.begin(), start.times.end()),
        *std::max_element(start.times.begin(), start.times.end()), median(start.times) / empty,
        start.residentKb / 1024.0);
  }
  double added = (starts[1].residentKb - starts[0].residentKb) * 1024.0;
  std::printf("memory the million entries add: %.1f MB for %.1f MB of paths (%.2fx)\n", added / 1e6,
              pathBytes / 1e6, added / static_cast<double>(pathBytes));
  if (starts.size() == 6) {
    std::printf("this build over the other: empty cur.lst %.2fx, 1,000,000 entries %.2fx\n",
                median(starts[0].times) / median(starts[3].times),
                median(starts[1].times) / median(starts[4].times));
  }
  fs::remove_all(root);
  XCloseDisplay(display);
  return 0;
}

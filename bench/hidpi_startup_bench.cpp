// Start-up on a high-density screen: from starting the executable to the X
// server mapping its main window, at device pixel ratio 1 and at 2
// (QT_SCALE_FACTOR), in alternating rounds of one run so that the machine's
// load weighs on both alike; then the resident memory after start at each.
// The 2x pictures are decoded only when drawn, so ratio 2 should start within
// 1.2 times ratio 1.
//
// Usage: hidpi_startup_bench [PATH-TO-ORVANE]   (needs DISPLAY; without a
// path, the orvane built beside it, as tools/bench runs it)
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "player_start.h"

namespace {

constexpr int kLogicalWidth = 340;  // the collapsed main window, in window pixels
constexpr int kRounds = 9;

struct Started {
  pid_t pid;
  double milliseconds;
};

// Starts the player at a ratio and waits for a top-level window of its width
// at that ratio to be mapped.
Started startAt(Display* display, const std::string& binary, int ratio) {
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, True);
  const auto begin = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("QT_SCALE_FACTOR", std::to_string(ratio).c_str(), 1);
    execl(binary.c_str(), binary.c_str(), nullptr);
    _exit(127);
  }
  for (XEvent event;;) {
    XNextEvent(display, &event);
    XWindowAttributes window;
    if (event.type == MapNotify && XGetWindowAttributes(display, event.xmap.window, &window) &&
        window.width == kLogicalWidth * ratio) {
      const auto end = std::chrono::steady_clock::now();
      return {pid, std::chrono::duration<double, std::milli>(end - begin).count()};
    }
  }
}

double residentMegabytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::stod(line.substr(6)) / 1024;
  }
  return 0;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const bool given = argc > 1 && argv[1][0] != '-';  // tools/bench may pass benchmark flags
  const std::filesystem::path player =
      given ? std::filesystem::path(argv[1])
            : std::filesystem::canonical("/proc/self/exe").parent_path() / "orvane";
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  const auto folder = std::filesystem::temp_directory_path() / "orvane-hidpi-bench";
  std::filesystem::create_directories(folder);
  const std::string binary = player_start::copyPlayer(player, folder);
  std::ofstream(folder / "cur.lst").close();

  std::vector<double> times[3], roundRatios;
  double memory[3] = {};
  for (int round = 0; round < kRounds; ++round) {
    for (int ratio : {1, 2}) {
      Started started = startAt(display, binary, ratio);
      times[ratio].push_back(started.milliseconds);
      if (round == 0) {  // after the first paint has decoded what it draws
        std::this_thread::sleep_for(std::chrono::seconds(1));
        memory[ratio] = residentMegabytes(started.pid);
      }
      kill(started.pid, SIGTERM);
      waitpid(started.pid, nullptr, 0);
    }
    roundRatios.push_back(times[2].back() / times[1].back());
  }
  for (int ratio : {1, 2}) {
    std::printf("ratio %d: start to mapped window median %.0f ms, resident memory %.1f MB\n", ratio,
                median(times[ratio]), memory[ratio]);
  }
  const double ratioOfMedians = median(times[2]) / median(times[1]);
  std::printf("ratio 2 over ratio 1: %.2f of the medians, %.2f median of %d rounds (bound 1.2)\n",
              ratioOfMedians, median(roundRatios), kRounds);
  std::filesystem::remove_all(folder);
  XCloseDisplay(display);
  return 0;
}

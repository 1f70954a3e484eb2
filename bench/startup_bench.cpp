// Start-up of the whole player beside its floor, a bare Qt 6 frameless window
// of the same size: from starting the executable to the X server mapping the
// window, and to the first drawing into it (the X Damage extension reports
// it). The two start in turns, the order swapped every round, so whatever
// else the machine does falls on both alike; the verdict is the median of
// the rounds' ratios. Then the player's resident memory after start and its
// idle CPU with nothing playing.
//
// The player starts in a folder of its own with an empty cur.lst, so no box
// comes first, or with the playlist given.
//
// Usage: startup_bench PATH-TO-ORVANE PATH-TO-BARE-WINDOW [ROUNDS [PLAYLIST]]
// (needs DISPLAY)
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "player_start.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWindowWidth = 340;  // the player's main window, and the bare one
constexpr double kBound = 1.3;
constexpr auto kGiveUp = std::chrono::seconds(20);

struct Start {
  double mapped = 0;   // ms from fork to MapNotify
  double painted = 0;  // ms from fork to the first damage of the window
};

struct Starts {
  std::vector<double> mapped, painted;
  void add(const Start& start) {
    mapped.push_back(start.mapped);
    painted.push_back(start.painted);
  }
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

class Watcher {
 public:
  explicit Watcher(Display* display) : display_(display) {
    int error = 0;
    if (!XDamageQueryExtension(display_, &damageEvent_, &error)) {
      std::fprintf(stderr, "the X server has no Damage extension\n");
      std::exit(1);
    }
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    XSync(display_, True);
  }

  // Starts `argv` in `folder` and waits for its window to be mapped and drawn.
  // The window is watched for drawing from its creation, before it can be
  // mapped, so no drawing goes unseen.
  std::optional<Start> start(const std::vector<std::string>& argv, const std::string& folder,
                             pid_t& pid) {
    XSync(display_, True);
    Clock::time_point begin = Clock::now();
    pid = spawn(argv, folder);
    Start result;
    Window window = 0;
    Damage damage = 0;
    bool mapped = false;
    while (Clock::now() - begin < kGiveUp) {
      XEvent event;
      if (!nextEvent(event)) continue;
      if (event.type == CreateNotify && window == 0 && event.xcreatewindow.width == kWindowWidth &&
          event.xcreatewindow.parent == DefaultRootWindow(display_)) {
        window = event.xcreatewindow.window;
        damage = XDamageCreate(display_, window, XDamageReportNonEmpty);
        XFlush(display_);
      } else if (event.type == MapNotify && event.xmap.window == window && !mapped) {
        mapped = true;
        result.mapped = milliseconds(Clock::now() - begin);
      } else if (event.type == damageEvent_ + XDamageNotify &&
                 reinterpret_cast<XDamageNotifyEvent&>(event).drawable == window && mapped) {
        result.painted = milliseconds(Clock::now() - begin);
        XDamageDestroy(display_, damage);
        XSync(display_, False);
        return result;
      }
    }
    return std::nullopt;
  }

 private:
  bool nextEvent(XEvent& event) {
    if (XPending(display_) == 0) {
      pollfd fd{ConnectionNumber(display_), POLLIN, 0};
      poll(&fd, 1, 100);
      if (XPending(display_) == 0) return false;
    }
    XNextEvent(display_, &event);
    return true;
  }

  static pid_t spawn(const std::vector<std::string>& argv, const std::string& folder) {
    pid_t pid = fork();
    if (pid == 0) {
      std::vector<char*> args;
      for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
      args.push_back(nullptr);
      if (chdir(folder.c_str()) != 0) _exit(126);
      execv(args[0], args.data());
      _exit(127);
    }
    return pid;
  }

  Display* display_;
  int damageEvent_ = 0;
};

long residentKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

double cpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  std::string rest = text.substr(text.rfind(')') + 2);
  std::vector<std::string> fields;
  size_t at = 0;
  while (fields.size() < 15) {
    size_t space = rest.find(' ', at);
    fields.push_back(rest.substr(at, space - at));
    at = space + 1;
  }
  return (std::stod(fields[11]) + std::stod(fields[12])) / sysconf(_SC_CLK_TCK);
}

void stop(pid_t pid) {
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

void reportMemoryAndIdle(pid_t pid) {
  std::this_thread::sleep_for(std::chrono::seconds(1));
  long rss = residentKilobytes(pid);
  double before = cpuSeconds(pid);
  std::this_thread::sleep_for(std::chrono::seconds(5));
  double idle = (cpuSeconds(pid) - before) / 5.0 * 100;
  std::printf("resident memory after start: %.1f MB (bound 45 MB)\n", rss / 1024.0);
  std::printf("idle CPU with nothing playing: %.2f%% of one core\n", idle);
}

void reportFigure(const char* what, const std::vector<double>& bare,
                  const std::vector<double>& player) {
  std::vector<double> ratios;
  for (size_t i = 0; i < bare.size(); ++i) ratios.push_back(player[i] / bare[i]);
  auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
  double verdict = median(ratios);
  std::printf(
      "start to %s: player median %.0f ms, bare Qt window median %.0f ms; "
      "median of %zu rounds' ratios %.2f (rounds %.2f to %.2f, bound %.1f: %s)\n",
      what, median(player), median(bare), ratios.size(), verdict, *low, *high, kBound,
      verdict <= kBound ? "holds" : "exceeded");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s PATH-TO-ORVANE PATH-TO-BARE-WINDOW [ROUNDS [PLAYLIST]]\n",
                 argv[0]);
    return 2;
  }
  int rounds = argc > 3 ? std::atoi(argv[3]) : 15;
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  auto folder = std::filesystem::temp_directory_path() / "orvane-startup-bench";
  std::filesystem::create_directories(folder);
  std::string player = player_start::copyPlayer(argv[1], folder);
  if (argc > 4) {
    std::filesystem::copy_file(argv[4], folder / "cur.lst",
                               std::filesystem::copy_options::overwrite_existing);
  } else {
    std::ofstream(folder / "cur.lst").close();
  }
  std::string bare = std::filesystem::absolute(argv[2]);

  // GStreamer's registry is made by the first process that needs it: not
  // inside a timed start.
  if (std::system("gst-inspect-1.0 coreelements >/dev/null 2>&1") != 0) {
    std::fprintf(stderr, "gst-inspect-1.0 failed\n");
  }
  Watcher watcher(display);
  for (const std::string& binary : {bare, player}) {  // a start each to warm the file caches
    pid_t pid = 0;
    watcher.start({binary}, folder, pid);
    stop(pid);
  }
  Starts bareStarts, playerStarts;
  bool memoryShown = false;
  for (int round = 0; round < rounds; ++round) {
    for (int turn = 0; turn < 2; ++turn) {
      bool playerTurn = (turn == 0) == (round % 2 == 1);
      pid_t pid = 0;
      std::optional<Start> start = watcher.start({playerTurn ? player : bare}, folder, pid);
      if (!start) {
        std::fprintf(stderr, "%s: no window drawn\n", playerTurn ? "player" : "bare window");
        stop(pid);
        return 1;
      }
      (playerTurn ? playerStarts : bareStarts).add(*start);
      if (playerTurn && !memoryShown) {
        reportMemoryAndIdle(pid);
        memoryShown = true;
      }
      stop(pid);
    }
  }
  reportFigure("mapped window", bareStarts.mapped, playerStarts.mapped);
  reportFigure("first drawing", bareStarts.painted, playerStarts.painted);
  std::filesystem::remove_all(folder);
  XCloseDisplay(display);
  return 0;
}

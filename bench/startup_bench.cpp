// Start-up of the whole player: from starting its executable to the X server
// mapping its main window, over several starts (each in a folder of its own
// with an empty cur.lst, so no box comes first). Then the resident memory
// after start and the idle CPU with nothing playing.
//
// Usage: startup_bench PATH-TO-ORVANE   (needs DISPLAY)
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

pid_t startPlayer(const std::string& binary) {
  pid_t pid = fork();
  if (pid == 0) {
    execl(binary.c_str(), binary.c_str(), nullptr);
    _exit(127);
  }
  return pid;
}

// Waits for a top-level window of the player's size to be mapped.
double millisecondsToMap(Display* display, const std::string& binary, pid_t& pid) {
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, True);
  Clock::time_point start = Clock::now();
  pid = startPlayer(binary);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != MapNotify) continue;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, event.xmap.window, &attributes) && attributes.width == 340) {
      return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
  }
}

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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PATH-TO-ORVANE\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  auto folder = std::filesystem::temp_directory_path() / "orvane-startup-bench";
  std::filesystem::create_directories(folder);
  std::string binary = folder / "orvane";
  std::filesystem::copy_file(argv[1], binary, std::filesystem::copy_options::overwrite_existing);
  std::ofstream(folder / "cur.lst").close();

  std::vector<double> times;
  for (int run = 0; run < 9; ++run) {
    pid_t pid = 0;
    times.push_back(millisecondsToMap(display, binary, pid));
    if (run == 0) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      long rss = residentKilobytes(pid);
      double before = cpuSeconds(pid);
      std::this_thread::sleep_for(std::chrono::seconds(5));
      double idle = (cpuSeconds(pid) - before) / 5.0 * 100;
      std::printf("resident memory after start: %.1f MB\n", rss / 1024.0);
      std::printf("idle CPU with nothing playing: %.2f%% of one core\n", idle);
    }
    stop(pid);
  }
  std::sort(times.begin(), times.end());
  std::printf("start to mapped window: median %.0f ms (min %.0f, max %.0f, %zu starts)\n",
              times[times.size() / 2], times.front(), times.back(), times.size());
  std::filesystem::remove_all(folder);
  XCloseDisplay(display);
  return 0;
}

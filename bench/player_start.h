// Starting the built player and watching it: the time from its start to its
// main window mapped on the X server, and its resident memory.
#pragma once

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace player_start {

// Copies the built player into `folder` with its adapter modules (the
// orvane-*.so beside it), as the build folder has them; returns the copy.
inline std::string copyPlayer(const std::filesystem::path& binary,
                              const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  const auto overwrite = fs::copy_options::overwrite_existing;
  for (const auto& entry : fs::directory_iterator(binary.parent_path())) {
    const std::string name = entry.path().filename();
    if (name.rfind("orvane-", 0) == 0 && entry.path().extension() == ".so") {
      fs::copy_file(entry.path(), folder / name, overwrite);
    }
  }
  fs::copy_file(binary, folder / "orvane", overwrite);
  return folder / "orvane";
}

inline pid_t startPlayer(const std::string& binary) {
  pid_t pid = fork();
  if (pid == 0) {
    execl(binary.c_str(), binary.c_str(), nullptr);
    _exit(127);
  }
  return pid;
}

// Starts the player and waits for a top-level window of its width to be mapped.
inline double millisecondsToMap(Display* display, const std::string& binary, pid_t& pid) {
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, True);
  auto start = std::chrono::steady_clock::now();
  pid = startPlayer(binary);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != MapNotify) continue;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, event.xmap.window, &attributes) && attributes.width == 340) {
      return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
          .count();
    }
  }
}

inline long residentKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

// Ends the player the quick way: a kill, so no save of its playlist is timed.
inline void stopPlayer(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

}  // namespace player_start

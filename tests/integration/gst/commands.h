// Running the sound server's and the X server's own command-line clients.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

// What a command writes to its standard output; its errors are dropped.
inline std::string output(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
    pclose(pipe);
  }
  return text;
}

inline bool succeeds(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

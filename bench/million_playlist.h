// A playlist of a million entries for the benchmarks: paths of the length and
// shape a music folder gives (about 60 bytes each, 70 MB written with CR LF),
// in a folder of its own that goes with the benchmark.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace million_playlist {

constexpr int kEntries = 1'000'000;

inline std::string pathOf(int i) {
  return "/home/listener/Music/Artist " + std::to_string(i % 997) + "/Album " +
         std::to_string(i % 31) + "/" + std::to_string(i % 20 + 1) + " - Track number " +
         std::to_string(i) + ".mp3";
}

// Writes the million entries as a playlist file does; returns their path bytes.
inline size_t writeEntries(std::ostream& out) {
  size_t pathBytes = 0;
  for (int i = 0; i < kEntries; ++i) {
    std::string path = pathOf(i);
    pathBytes += path.size();
    out << path << "\r\n";
  }
  return pathBytes;
}

class Folder {
 public:
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-bench.XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : "";
    std::ofstream out(playlist(), std::ios::binary);
    writeEntries(out);
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  std::string playlist() const { return path_ + "/big.lst"; }
  std::string saved() const { return path_ + "/saved.lst"; }
  std::string executable() const { return path_ + "/orvane"; }

 private:
  std::string path_;
};

inline const Folder& folder() {
  static Folder made;
  return made;
}

}  // namespace million_playlist

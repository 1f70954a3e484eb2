// The player's saves and its start's read, one per run, for the power-cut
// rig (test_power_cuts.py): it runs a save on the cutting file system, then
// the next start's read on each state a cut could leave.
//
//   save_driver read PATH              the start's read: finishes a cut
//                                      rewrite, prints the outcome and the
//                                      entries, one a line
//   save_driver save PATH LIST [keep]  Save Playlist over PATH (keep: the old
//                                      file kept as PATH.bak first)
//   save_driver close FOLDER LIST      the close of a player whose start read
//                                      FOLDER/cur.lst: reads it, prints
//                                      "read", waits for a line on standard
//                                      input, then saves as the close does
//
// LIST holds the new list's entries, one a line. The exit status is 0 when
// the save succeeded, 1 when it failed.
#include <fstream>
#include <iostream>
#include <string>

#include "advplayer/playlist_file.h"
#include "head/autosave_location.h"

namespace {

PathList listFrom(const std::string& file) {
  std::ifstream in(file);
  PathList list;
  for (std::string line; std::getline(in, line);) list.push_back(line);
  return list;
}

const char* outcomeName(PlaylistRead read) {
  switch (read) {
    case PlaylistRead::Whole:
      return "whole";
    case PlaylistRead::CutAtZero:
      return "cut";
    case PlaylistRead::Missing:
      return "missing";
    case PlaylistRead::Failed:
      break;
  }
  return "failed";
}

int read(const std::string& path) {
  PlaylistFile file = readPlaylistFile(path);
  std::cout << outcomeName(file.read) << '\n';
  for (size_t i = 0; i < file.paths.size(); ++i) std::cout << file.paths[i] << '\n';
  return 0;
}

// What the main window's close does with what its start read.
int close(std::string folder, const std::string& list) {
  if (folder.back() != '/') folder += '/';
  const std::string path = folder + "cur.lst";
  PlaylistFile asRead = readPlaylistFile(path);
  std::cout << "read" << std::endl;
  std::string go;
  std::getline(std::cin, go);
  autosave::makeFolder(folder);
  return writePlaylistFile(path, listFrom(list),
                           leftBytesUnread(asRead.read) ? OldFile::KeepAsBackup : OldFile::Replace,
                           &asRead.stamp)
             ? 0
             : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "read" && argc == 3) return read(argv[2]);
  if (command == "close" && argc == 4) return close(argv[2], argv[3]);
  if (command == "save" && (argc == 4 || argc == 5)) {
    const bool keep = argc == 5 && std::string(argv[4]) == "keep";
    return writePlaylistFile(argv[2], listFrom(argv[3]),
                             keep ? OldFile::KeepAsBackup : OldFile::Replace)
               ? 0
               : 1;
  }
  std::cerr << "usage: save_driver read PATH | save PATH LIST [keep] | close FOLDER LIST\n";
  return 2;
}

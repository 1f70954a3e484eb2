#include <algorithm>
#include <cstdio>

#include "advplayer/orvane.h"
#include "advplayer/playlist_file.h"

LoadedPlaylist Orvane::LoadPlaylist(const std::string& path) {
  return TakePlaylist(readPlaylistFile(path, NestedPlaylists::Expanded));
}

LoadedPlaylist Orvane::TakePlaylist(PlaylistFile file) {
  if (file.read == PlaylistRead::Missing || file.read == PlaylistRead::Failed) {
    platform_.errorBox("Error reading playlist");
  }
  for (const std::string& line : file.refused)
    std::fprintf(stderr, "orvane: skipped %s\n", line.c_str());
  if (file.read == PlaylistRead::CutAtZero) readInPart_.push_back(file.stamp);
  AddFiles(std::move(file.paths));
  return {file.read, file.stamp};
}

// A file that Load read only in part keeps what was not read as NAME.bak
// when the list is saved over it; the file saved then holds all the list.
// Which file that is, is looked at under the save's lock: a save by another
// program meanwhile (one that kept the unread file as NAME.bak itself) is
// then not taken for it.
void Orvane::SavePlaylist(const std::string& path, bool keepOldAsBackup, const FileStamp* asRead) {
  auto readInPart = readInPart_.end();
  auto keepOld = [&](const FileStamp& locked) {
    readInPart = std::find_if(readInPart_.begin(), readInPart_.end(),
                              [&](const FileStamp& read) { return read.sameFileAs(locked); });
    return keepOldAsBackup || readInPart != readInPart_.end() ||
           (asRead != nullptr && !(locked == *asRead));
  };
  if (!writePlaylistFile(path, Paths_, keepOld)) {
    platform_.showMessage("Не могу сохранить плейлист " + path);
  } else if (readInPart != readInPart_.end()) {
    readInPart_.erase(readInPart);
  }
}

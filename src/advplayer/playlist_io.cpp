#include "advplayer/orvane.h"
#include "advplayer/playlist_file.h"

void Orvane::LoadPlaylist(const std::string& path) {
  PathList entries;
  if (std::optional<PathList> read = readPlaylistFile(path)) {
    entries = std::move(*read);
  } else {
    platform_.errorBox("Error reading playlist");
  }
  AddFiles(std::move(entries));
}

void Orvane::SavePlaylist(const std::string& path) {
  if (!writePlaylistFile(path, Paths_)) {
    platform_.showMessage("Не могу сохранить плейлист " + path);
  }
}

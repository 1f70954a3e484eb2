#include "advplayer/orvane.h"
#include "advplayer/playlist_file.h"

PlaylistRead Orvane::LoadPlaylist(const std::string& path) {
  PlaylistFile file = readPlaylistFile(path);
  if (file.read == PlaylistRead::Missing || file.read == PlaylistRead::Failed) {
    platform_.errorBox("Error reading playlist");
  }
  AddFiles(std::move(file.paths));
  return file.read;
}

void Orvane::SavePlaylist(const std::string& path, bool keepOldAsBackup) {
  bool kept = !keepOldAsBackup || keepPlaylistBackup(path);
  if (!kept || !writePlaylistFile(path, Paths_)) {
    platform_.showMessage("Не могу сохранить плейлист " + path);
  }
}

#include <cstdio>

#include "advplayer/playlist_entry.h"
#include "advplayer/playlist_file.h"
#include "head/head_form.h"
#include "head/media_files.h"

void THeadForm::additemsExecute() {
  Open.title = "Добавить файлы в плейлист";
  Open.filter = media_files::kAddFilter;
  Open.multiSelect = true;
  if (!platform_.execute(Open)) return;
  // A name a saved list could not hold as one line is left out.
  std::vector<std::string> files;
  for (const std::string& file : Open.files) {
    if (holdsLineBreakOrZero(file)) {
      std::fprintf(stderr, "orvane: skipped a file whose name holds a line break\n");
    } else {
      files.push_back(file);
    }
  }
  listReads_.then([this, files = std::move(files)] {
    if (Engine) Engine->AddFiles(files);
  });
}

void THeadForm::loadlistExecute() {
  Open.title = "Открытие файла плейлиста";
  Open.multiSelect = false;
  Open.filter = "Playlist|*.lst;*.m3u;*.m3u8;*.pls;*.xspf";
  if (!platform_.execute(Open)) return;
  // The list is cleared when the read ends, so a close meanwhile keeps it.
  listReads_.start<PlaylistFile>(
      [path = Open.fileName] { return readPlaylistFile(path, NestedPlaylists::Expanded); },
      [this](PlaylistFile file) {
        if (!Engine) return;
        Engine->ClearPlaylist();
        Engine->TakePlaylist(std::move(file));
      });
}

void THeadForm::savelistExecute() {
  Save.title = "Сохранение файла программы";
  Save.filter = "Файл программы|*.lst";
  if (!platform_.execute(Save)) return;
  Engine->SavePlaylist(Save.fileName);
}

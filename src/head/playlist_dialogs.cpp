#include "head/head_form.h"
#include "head/media_files.h"

void THeadForm::additemsExecute() {
  Open.title = "Добавить файлы в плейлист";
  Open.filter = media_files::kAddFilter;
  Open.multiSelect = true;
  if (!platform_.execute(Open)) return;
  Engine->AddFiles(Open.files);
}

void THeadForm::loadlistExecute() {
  Open.title = "Открытие файла плейлиста";
  Open.multiSelect = false;
  Open.filter = "Playlist|*.lst;*.m3u;*.m3u8;*.pls;*.xspf";
  if (!platform_.execute(Open)) return;
  Engine->ClearPlaylist();
  Engine->LoadPlaylist(Open.fileName);
}

void THeadForm::savelistExecute() {
  Save.title = "Сохранение файла программы";
  Save.filter = "Файл программы|*.lst";
  if (!platform_.execute(Save)) return;
  Engine->SavePlaylist(Save.fileName);
}

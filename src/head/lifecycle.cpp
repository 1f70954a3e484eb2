#include "head/autosave_location.h"
#include "head/head_form.h"

void THeadForm::FormCreate() {
  setHeight(kCollapsedHeight);
  Engine = std::make_unique<Orvane>(engineDevice_, list, namefile, status, platform_);
  engineDevice_.passFields();  // the engine's settings, such as AutoOpen off
  Engine->OnListChange = [this] { playerChanged(); };
  ChooseVolumeDevice();
  autosaveLeftUnread_ = leftBytesUnread(Engine->LoadPlaylist(AutosavePath()));
}

// What the start could not read of the autosave (it was locked, unreadable,
// too large, or ended at a byte 0) is kept as cur.lst.bak before the list is
// written over it.
void THeadForm::FormClose() {
  if (!Engine) return;
  autosave::makeFolder(autosaveFolder_);  // the user's data folder may not exist yet
  Engine->SavePlaylist(AutosavePath(), autosaveLeftUnread_);
  Engine.reset();
}

#include "head/autosave_location.h"
#include "head/head_form.h"

void THeadForm::FormCreate() {
  setHeight(kCollapsedHeight);
  Engine = std::make_unique<Orvane>(mplayer, list, namefile, status, platform_);
  // An entry that ends can start the next: the engine acts, then the watchers learn of it.
  mplayer.OnNotify = [this, engineNotify = mplayer.OnNotify] {
    engineNotify();
    playerChanged();
  };
  ChooseVolumeDevice();
  Engine->LoadPlaylist(AutosavePath());
}

void THeadForm::FormClose() {
  if (!Engine) return;
  autosave::makeFolder(autosaveFolder_);  // the user's data folder may not exist yet
  Engine->SavePlaylist(AutosavePath());
  Engine.reset();
}

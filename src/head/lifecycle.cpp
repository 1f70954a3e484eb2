#include "head/autosave_location.h"
#include "head/head_form.h"

void THeadForm::FormCreate() {
  setHeight(kCollapsedHeight);
  Engine = std::make_unique<Orvane>(mplayer, list, namefile, status, platform_);
  // An entry that ends can start the next: the engine acts, then the watchers learn of it.
  // A device that broke down (its sound server gone) plays no more: that shows as a stop,
  // and the next Play opens the entry afresh.
  mplayer.OnNotify = [this, engineNotify = mplayer.OnNotify] {
    engineNotify();
    if (mplayer.DeviceFailed()) {
      StopExecute();
    } else {
      playerChanged();
    }
  };
  ChooseVolumeDevice();
  autosaveLeftUnread_ = leftBytesUnread(Engine->LoadPlaylist(autosaveReadFolder_ + "cur.lst"));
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

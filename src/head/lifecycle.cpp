#include <utility>

#include "advplayer/file_lock.h"
#include "head/autosave_read.h"
#include "head/head_form.h"

void THeadForm::FormCreate() {
  setHeight(kCollapsedHeight);
  Engine = std::make_unique<Orvane>(engineDevice_, list, namefile, status, platform_);
  // A device that broke down (its sound server gone) plays no more: that shows as a stop,
  // and the next Play opens the entry afresh.
  engineDevice_.OnNotify = [this, engineNotify = engineDevice_.OnNotify] {
    const bool afterRemoteFailure = remoteOpenFailedAt_ == openCount();
    if (afterRemoteFailure && mplayer.DeviceMode() == media::ModeNotReady) return;
    if (engineNotify) engineNotify();
    if (mplayer.DeviceFailed()) StopExecute();
  };
  Engine->OnChange = [this] { playerChanged(); };
  ChooseVolumeDevice();
  // A data folder that does not answer holds the window no longer than a
  // lock on cur.lst does: both then start with an empty list and the box, and
  // the close keeps the file there as cur.lst.bak.
  autosave::StartRead start = autosave::resultWithin(autosaveRead_, kLockPatience);
  autosaveLeftUnread_ = leftBytesUnread(Engine->TakePlaylist(std::move(start.file)).read);
  autosaveAsRead_ = start.savedAsRead;
}

// What the start could not read of the autosave (it was locked, unreadable,
// too large, or ended at a byte 0) is kept as cur.lst.bak before the list is
// written over it; so is a cur.lst that another player or program wrote
// since the start read it. The save itself looks for that under its lock, so
// two players closing at once each see the other's save. The two lists are
// not merged: nothing tells an entry the other one removed from one this
// player never saw, and the other's file, kept whole, can be loaded again.
void THeadForm::FormClose() {
  if (!Engine) return;
  player_->closing();                     // files other starts handed over are saved with the list
  autosave::makeFolder(autosaveFolder_);  // the user's data folder may not exist yet
  Engine->SavePlaylist(AutosavePath(), autosaveLeftUnread_, &autosaveAsRead_);
  Engine.reset();
}

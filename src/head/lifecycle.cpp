#include <system_error>
#include <thread>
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
  autosaveWaitFrom_ = std::chrono::steady_clock::now();
  // The window waits for what can fail at once (a missing, locked or
  // unanswering cur.lst shows its box before the window does), not for the
  // rest of a long list's read: the list is not shown at start.
  using Progress = autosave::PendingStartRead::Progress;
  if (post_ && autosaveRead_.wait(autosaveWaitFrom_, kLockPatience, true) == Progress::UnderWay &&
      takeStartListWhenRead())
    return;
  takeStartList();
}

// A thread of its own waits for the read's end (or for the wait's end, where
// a mount stops answering half-way) and hands the take to the window's thread.
bool THeadForm::takeStartListWhenRead() {
  std::weak_ptr<int> alive = alive_;
  auto wait = [this, read = autosaveRead_, since = autosaveWaitFrom_, post = post_, alive] {
    read.wait(since, kLockPatience, false);
    post([this, alive] {
      if (alive.lock()) takeStartList();
    });
  };
  try {
    std::thread(wait).detach();
  } catch (const std::system_error&) {
    return false;  // no thread to be had: take it now
  }
  return true;
}

void THeadForm::takeStartList() {
  if (startListTaken_ || !Engine) return;
  startListTaken_ = true;      // a box the take shows runs a loop that may bring a press
  autosaveLeftUnread_ = true;  // until the take is done: a read that threw keeps the file
  autosave::StartRead start = autosaveRead_.result(autosaveWaitFrom_, kLockPatience);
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
  player_->closing();  // files other starts handed over are saved with the list
  // A close during a read takes it if it ends within a lock's wait: the
  // reads asked for before, then those of the files that waited.
  listReads_.finishWithin(kLockPatience);
  autosave::makeFolder(autosaveFolder_);  // the user's data folder may not exist yet
  Engine->SavePlaylist(AutosavePath(), autosaveLeftUnread_, &autosaveAsRead_);
  Engine.reset();
}

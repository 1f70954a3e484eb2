#include "head/player.h"

namespace head {

// Both tell whether there is something to play (the open entry or the
// list), whatever plays at the moment: a remote shows its buttons by them.
bool Player::canPlay() const {
  return hasOpenEntry() || entryCount() > 0;
}

bool Player::canPause() const {
  return canPlay();
}

bool Player::canSeek() const {
  return playback() == Playback::Playing && lengthMs() > 0;
}

// As Next chooses: Repeat One opens the same entry again, Shuffle any entry,
// otherwise the one after, or the first again under Repeat All.
bool Player::canGoNext() const {
  if (!hasOpenEntry() || entryCount() == 0) return false;
  if (repeatOne() || shuffle() || repeatAll()) return true;
  return currentIndex() + 1 < entryCount();
}

bool Player::canGoPrevious() const {
  return hasOpenEntry() && currentIndex() > 0 && currentIndex() - 1 < entryCount();
}

}  // namespace head

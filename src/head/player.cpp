#include "head/player.h"

#include <algorithm>
#include <utility>

namespace head {

Player::Watch::Watch(Watch&& other) noexcept
    : player_(std::exchange(other.player_, nullptr)), id_(other.id_) {}

Player::Watch& Player::Watch::operator=(Watch&& other) noexcept {
  if (this != &other) {
    if (player_) player_->unwatch(id_);
    player_ = std::exchange(other.player_, nullptr);
    id_ = other.id_;
  }
  return *this;
}

Player::Watch::~Watch() {
  if (player_) player_->unwatch(id_);
}

Player::Watch Player::watch(Hooks hooks) {
  watchers_.emplace_back(++lastWatch_, std::move(hooks));
  return Watch(this, lastWatch_);
}

void Player::unwatch(uint64_t id) {
  std::erase_if(watchers_, [id](const auto& watcher) { return watcher.first == id; });
}

// A hook may add or remove watchers: those there when the change came are
// told, less any that went meanwhile.
void Player::tell(std::function<void()> Hooks::*hook) const {
  std::vector<uint64_t> ids;
  for (const auto& watcher : watchers_) ids.push_back(watcher.first);
  for (uint64_t id : ids) {
    auto found = std::find_if(watchers_.begin(), watchers_.end(),
                              [id](const auto& watcher) { return watcher.first == id; });
    if (found == watchers_.end() || !(found->second.*hook)) continue;
    std::function<void()> run = found->second.*hook;
    run();
  }
}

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

#include "head/head_player.h"

#include <algorithm>

#include "head/head_form.h"

namespace head {
namespace {

// While a remote's request runs, a file that does not open shows no box.
class QuietOpens {
 public:
  explicit QuietOpens(Orvane& engine) : engine_(engine), was_(engine.ReportOpenErrors) {
    engine_.ReportOpenErrors = false;
  }
  ~QuietOpens() { engine_.ReportOpenErrors = was_; }
  QuietOpens(const QuietOpens&) = delete;
  QuietOpens& operator=(const QuietOpens&) = delete;

 private:
  Orvane& engine_;
  bool was_;
};

void setToggle(forms::Action& toggle, bool on) {
  toggle.setChecked(on);  // the exclusion rule applies
  if (toggle.OnExecute) toggle.OnExecute();
}

}  // namespace

Playback HeadPlayer::playback() const {
  switch (head_.mplayer.DeviceMode()) {
    case media::ModePlaying:
      return Playback::Playing;
    case media::ModePaused:
      return Playback::Paused;
    case media::ModeStopped:
      return heldPaused_ ? Playback::Paused : Playback::Stopped;
    default:
      return Playback::Stopped;
  }
}

bool HeadPlayer::repeatOne() const {
  return head_.Engine && head_.Engine->RepeatOne;
}
bool HeadPlayer::repeatAll() const {
  return head_.Engine && head_.Engine->RepeatAll;
}
bool HeadPlayer::shuffle() const {
  return head_.Engine && head_.Engine->Shuffle;
}

std::optional<int32_t> HeadPlayer::volumeLevel() const {
  return head_.knownVolumeLevel();
}

int32_t HeadPlayer::entryCount() const {
  return head_.Engine ? static_cast<int32_t>(head_.Engine->Paths().size()) : 0;
}
int32_t HeadPlayer::currentIndex() const {
  return head_.Engine ? head_.Engine->CurrentIndex : 0;
}

std::string HeadPlayer::openFile() const {
  if (head_.mplayer.DeviceMode() == media::ModeNotReady) return {};
  return head_.mplayer.FileName;
}

uint64_t HeadPlayer::openSerial() const {
  return head_.openSerial();
}

media::MediaTags HeadPlayer::openTags() const {
  if (!hasOpenEntry()) return {};
  return head_.mplayer.DeviceTags();
}

int32_t HeadPlayer::lengthMs() const {
  if (!hasOpenEntry()) return 0;
  return std::max(head_.mplayer.DeviceLength(), 0);
}

int32_t HeadPlayer::positionMs() const {
  if (!hasOpenEntry()) return 0;
  return head_.mplayer.DevicePosition();
}

// Anything that acts on the device ends a held pause.
void HeadPlayer::deviceActed() {
  heldPaused_ = false;
  changed();
}

void HeadPlayer::play() {
  if (!canPlay() || playback() == Playback::Playing) return;
  Orvane& engine = *head_.Engine;
  QuietOpens quiet(engine);
  if (head_.mplayer.DeviceMode() == media::ModePaused) {
    engine.TogglePause();
  } else if (hasOpenEntry() && engine.CurrentIndex < entryCount()) {
    engine.PlayIndex(engine.CurrentIndex);
  } else {
    engine.PlayPressed();
  }
}

void HeadPlayer::pause() {
  if (playback() == Playback::Playing) head_.Engine->TogglePause();
}

void HeadPlayer::stop() {
  if (!hasOpenEntry()) return;
  Orvane& engine = *head_.Engine;
  if (head_.mplayer.DeviceMode() == media::ModePaused) head_.mplayer.DeviceStop();
  engine.StopPlayback();
  head_.positioner.setLeft(THeadForm::kKnobHome);
}

void HeadPlayer::next() {
  if (!canGoNext()) return;
  Playback was = playback();
  QuietOpens quiet(*head_.Engine);
  if (was == Playback::Playing) return head_.Engine->NextTrack();
  cue(head_.Engine->NextIndex(), was == Playback::Paused);
}

void HeadPlayer::previous() {
  if (!canGoPrevious()) return;
  Playback was = playback();
  QuietOpens quiet(*head_.Engine);
  if (was == Playback::Playing) return head_.Engine->PrevTrack();
  cue(head_.Engine->CurrentIndex - 1, was == Playback::Paused);
}

void HeadPlayer::cue(int32_t index, bool keepPaused) {
  head_.Engine->CueIndex(index);
  heldPaused_ = keepPaused && hasOpenEntry();
  head_.status.setText(heldPaused_ ? "Paused" : "Stopped");
  head_.positioner.setLeft(THeadForm::kKnobHome);
  changed();
}

void HeadPlayer::seekTo(int32_t positionMs) {
  if (!canSeek() || positionMs < 0) return;
  if (positionMs >= lengthMs()) return endEntry();
  head_.seekPlaying(positionMs);
}

// As when the entry runs out: the engine goes on as its flags say.
void HeadPlayer::endEntry() {
  QuietOpens quiet(*head_.Engine);
  head_.Engine->NextTrack();
}

void HeadPlayer::setLoop(Loop loop) {
  setToggle(head_.repeatone, loop == Loop::Track);
  if (loop != Loop::Track) setToggle(head_.repeatall, loop == Loop::Playlist);
}

void HeadPlayer::setShuffle(bool on) {
  setToggle(head_.Rand, on);
}

bool HeadPlayer::setVolumeLevel(int32_t level) {
  if (!volumeLevel()) return false;
  head_.writeVolumeLevel(level);
  return true;
}

void HeadPlayer::openFiles(const std::vector<std::string>& items) {
  if (!head_.Engine || items.empty()) return;
  Orvane& engine = *head_.Engine;
  int32_t first = entryCount();
  engine.AddFiles(items);
  QuietOpens quiet(engine);
  engine.PlayIndex(first);
}

void HeadPlayer::openDesktopItems(const std::vector<std::string>& items) {
  if (!head_.Engine) return;
  QuietOpens quiet(*head_.Engine);
  head_.openDesktopFiles(items, true);
}

}  // namespace head

#include "head/head_player.h"

#include <algorithm>
#include <utility>

#include "head/head_form.h"

namespace head {
namespace {

// While a remote's request runs, a file that does not open shows no box;
// the labels then say what the device does: nothing open, nothing playing.
class QuietOpens {
 public:
  explicit QuietOpens(THeadForm& head)
      : head_(head), engine_(*head.Engine), was_(engine_.ReportOpenErrors) {
    engine_.ReportOpenErrors = false;
  }
  ~QuietOpens() {
    engine_.ReportOpenErrors = was_;
    if (head_.mplayer.DeviceMode() != media::ModeNotReady) return;
    head_.remoteOpenFailed();
    head_.status.setText("Stopped");
    head_.namefile.setText("Select file to play");
  }
  QuietOpens(const QuietOpens&) = delete;
  QuietOpens& operator=(const QuietOpens&) = delete;

 private:
  THeadForm& head_;
  Orvane& engine_;
  bool was_;
};

void setToggle(forms::Action& toggle, bool on) {
  toggle.setChecked(on);  // the exclusion rule applies
  if (toggle.OnExecute) toggle.OnExecute();
}

}  // namespace

HeadPlayer::HeadPlayer(THeadForm& head, forms::Platform& platform)
    : head_(head), platform_(platform) {
  platform_.OnModalsClosed = [this] { takeHandOvers(); };
}

HeadPlayer::~HeadPlayer() {
  platform_.OnModalsClosed = nullptr;
}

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

// What the window shows as open: the device's file while it plays or is
// paused (a list cleared meanwhile leaves it playing); once stopped, only
// while the list still holds it where the engine left it, so after New or
// the open entry's deletion nothing reads as open and nothing can play it.
std::string HeadPlayer::openFile() const {
  if (head_.mplayer.DeviceMode() == media::ModeNotReady || !head_.Engine) return {};
  const std::string& file = head_.mplayer.FileName;
  if (playback() != Playback::Stopped) return file;
  const Orvane& engine = *head_.Engine;
  const int32_t index = engine.CurrentIndex;
  if (index < 0 || index >= entryCount()) return {};
  return std::string(engine.Paths()[static_cast<size_t>(index)]) == file ? file : std::string();
}

uint64_t HeadPlayer::openSerial() const {
  return serial_;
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

// Anything that acts on the device ends a held pause. An opening of another
// entry (another file or another place in the list) is a new track; the same
// entry opened again (Repeat One's restart, the cued entry played) keeps its
// id and tells of the position's jump to its start.
void HeadPlayer::deviceActed() {
  heldPaused_ = false;
  const uint64_t opens = head_.openCount();
  if (opens != opensSeen_) {
    opensSeen_ = opens;
    Opening now{head_.mplayer.FileName, head_.Engine ? head_.Engine->CurrentIndex : -1};
    if (serial_ == 0 || !(now == lastOpening_)) {
      ++serial_;
      lastOpening_ = std::move(now);
    } else {
      seeked();
    }
  }
  changed();
}

void HeadPlayer::play() {
  if (!canPlay() || playback() == Playback::Playing) return;
  Orvane& engine = *head_.Engine;
  QuietOpens quiet(head_);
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
  QuietOpens quiet(head_);
  if (was == Playback::Playing) return head_.Engine->NextTrack();
  cue(head_.Engine->NextIndex(), was == Playback::Paused);
}

void HeadPlayer::previous() {
  if (!canGoPrevious()) return;
  Playback was = playback();
  QuietOpens quiet(head_);
  if (was == Playback::Playing) return head_.Engine->PrevTrack();
  cue(head_.Engine->CurrentIndex - 1, was == Playback::Paused);
}

// What next() and previous() open, as they choose it: while playing, the
// engine's Next and Previous, else the cue of the same entry.
std::string HeadPlayer::nextFile() {
  if (!canGoNext()) return {};
  return entryFile(head_.Engine->PlanNextIndex());
}

std::string HeadPlayer::previousFile() const {
  if (!canGoPrevious()) return {};
  return entryFile(head_.Engine->CurrentIndex - 1);
}

std::string HeadPlayer::entryFile(int32_t index) const {
  if (index < 0 || index >= entryCount()) return {};
  return std::string(head_.Engine->Paths()[static_cast<size_t>(index)]);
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
  QuietOpens quiet(head_);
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
  QuietOpens quiet(head_);
  engine.PlayIndex(first);
}

bool HeadPlayer::busy() const {
  return platform_.modalOpen();
}

void HeadPlayer::raise(const forms::Activation& activation) {
  platform_.raiseMainForm(activation);
}

void HeadPlayer::quit() {
  platform_.requestClose();
}

bool HeadPlayer::handOver(std::vector<std::string> items, forms::Activation activation,
                          HandOverAnswered answered) {
  if (closing_ || itemsWaiting_ + items.size() > kMostItemsWaiting) return false;
  itemsWaiting_ += items.size();
  waiting_.push_back({std::move(items), std::move(activation), std::move(answered)});
  // A box may stay open for long: the start is not kept waiting for it.
  if (busy()) answerWaitingLater();
  return true;
}

void HeadPlayer::answerWaitingLater() {
  for (HandOver& handOver : waiting_) {
    if (HandOverAnswered answered = std::exchange(handOver.answered, nullptr))
      answered({HandOverAnswer::Outcome::Later, {}});
  }
}

// The start hears of its items once they have joined the list (or not).
void HeadPlayer::take(HandOver handOver, bool play) {
  HandOverAnswered answered = std::move(handOver.answered);
  if (handOver.items.empty()) {
    if (answered) answered({HandOverAnswer::Outcome::NothingAdded, {}});
    return;
  }
  head_.openDesktopFiles(
      handOver.items, play, -1,
      [answered = std::move(answered)](bool added, std::vector<DesktopRefusal> refused) {
        if (!answered) return;
        using Outcome = HandOverAnswer::Outcome;
        answered({added ? Outcome::Added : Outcome::NothingAdded, std::move(refused)});
      });
}

// What waits joins the list that the close writes, and nothing more is taken:
// a start that comes now is told to try again, and becomes the player once
// this one has ended.
void HeadPlayer::closing() {
  closing_ = true;
  std::deque<HandOver> taken = std::exchange(waiting_, {});
  itemsWaiting_ = 0;
  for (HandOver& handOver : taken) take(std::move(handOver), false);
}

void HeadPlayer::started() {
  started_ = true;
  takeHandOvers();
}

// Every start that waited adds its items in the order they came; the first
// item of the last start that gave any plays, as if the starts had come
// one after another, and the window is raised once, for the last of them.
void HeadPlayer::settle() {
  head_.takeStartList();
}

void HeadPlayer::takeHandOvers() {
  if (closing_ || waiting_.empty() || !head_.Engine) return;
  if (busy()) return answerWaitingLater();
  if (!started_) return;
  std::deque<HandOver> taken = std::exchange(waiting_, {});
  itemsWaiting_ = 0;
  size_t lastWithItems = taken.size();
  for (size_t i = 0; i < taken.size(); ++i) {
    if (!taken[i].items.empty()) lastWithItems = i;
  }
  const forms::Activation activation = taken.back().activation;
  QuietOpens quiet(head_);
  for (size_t i = 0; i < taken.size(); ++i) take(std::move(taken[i]), i == lastWithItems);
  raise(activation);
}

void HeadPlayer::tryFile(const std::string& file, std::function<void(bool)> answer) {
  head_.mplayer.DeviceTryFile(file, std::move(answer));
}

void HeadPlayer::openDesktopItems(const std::vector<std::string>& items) {
  if (!head_.Engine) return;
  QuietOpens quiet(head_);
  head_.openDesktopFiles(items, true);
}

}  // namespace head

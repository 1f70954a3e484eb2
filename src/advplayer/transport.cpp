// Transport: play, pause, stop, next, previous and the end of an entry.
//
// The engine keeps no playback state beyond CurrentIndex: every decision asks
// the device for its mode, and every comparison asks afresh, so a mode that
// changes between two questions of one operation (an entry running out at
// that moment) is seen by the later question only.
#include <random>
#include <utility>

#include "advplayer/orvane.h"

using media::ModeNotReady;
using media::ModePaused;
using media::ModePlaying;
using media::ModeStopped;

int32_t Orvane::RandomIndex() {
  std::uniform_int_distribution<int32_t> pick(0, static_cast<int32_t>(Paths_.size()) - 1);
  return pick(random_);
}

// Any entry but the current one; when the current one is the only entry,
// that one again, so the draw always ends.
int32_t Orvane::ShuffleNextIndex() {
  if (Paths_.size() == 1 && CurrentIndex == 0) return 0;
  int32_t next;
  do {
    next = RandomIndex();
  } while (next == CurrentIndex);
  return next;
}

namespace {
// Stands for "a draw at random" in FollowingIndex's answer.
constexpr int32_t kDrawAtRandom = -2;
}  // namespace

// The rule of Next: the entry after CurrentIndex by the flags, -1 where Next
// stops, kDrawAtRandom under Shuffle.
int32_t Orvane::FollowingIndex() const {
  if (RepeatOne) return CurrentIndex;
  if (Shuffle) return kDrawAtRandom;
  if (CurrentIndex != list_.count() - 1) return CurrentIndex + 1;
  return RepeatAll ? 0 : -1;
}

// The entry NextTrack would choose if the flags stay as they are, or -1 when
// it would stop or draw at random. Only a hint to the device: NextTrack still
// decides, from the flags as they stand when the entry ends.
int32_t Orvane::LikelyNextIndex() const {
  int32_t following = FollowingIndex();
  return following == kDrawAtRandom ? -1 : following;
}

void Orvane::PlayIndex(int32_t index) {
  OpenIndex(index, true);
}

void Orvane::CueIndex(int32_t index) {
  OpenIndex(index, false);
}

void Orvane::OpenIndex(int32_t index, bool play) {
  CurrentIndex = index;
  status_.setText(play ? "Playing" : "Stopped");
  list_.setItemIndex(index);
  title_.setText(list_.line(index));  // an index that names no entry stops here
  device_.DeviceClose();
  device_.FileName = std::string(Paths_[static_cast<size_t>(index)]);
  try {
    device_.DeviceOpen();
    if (!play) return;
    device_.DevicePlay();
    int32_t next = LikelyNextIndex();
    device_.DevicePrepare(next < 0 ? std::string()
                                   : std::string(Paths_[static_cast<size_t>(next)]));
  } catch (const media::EMCIDeviceError&) {
    if (ReportOpenErrors) platform_.errorBox("Ошибка открытия файла:");
  }
}

void Orvane::PlayPressed() {
  if (device_.DeviceMode() != ModePlaying && device_.DeviceMode() != ModePaused) {
    if (Paths_.empty()) {
      platform_.errorBox("No files in playlist");
    } else if (Shuffle) {
      PlayIndex(RandomIndex());
    } else {
      int selected = list_.itemIndex();
      PlayIndex(selected == -1 ? 0 : selected);
    }
  } else if (device_.DeviceMode() == ModePaused) {
    TogglePause();
  } else if (device_.DeviceMode() == ModePlaying) {
    // The playlist may have been cleared while the entry plays on.
    if (!Paths_.empty()) PlayIndex(CurrentIndex);
  }
}

void Orvane::TogglePause() {
  if (device_.DeviceMode() == ModePlaying) {
    device_.DevicePause();
    status_.setText("Paused");
  } else if (device_.DeviceMode() == ModePaused) {
    device_.DevicePlay();
    status_.setText("Playing");
  }
}

void Orvane::StopPlayback() {
  if (device_.DeviceMode() == ModePlaying || device_.DeviceMode() == ModeStopped) {
    device_.DeviceStop();
    device_.DeviceSeek(0);
    status_.setText("Stopped");
    title_.setText("Select file to play");
  }
}

int32_t Orvane::NextIndex() {
  int32_t index = PlanNextIndex();
  plannedDraw_.reset();
  return index;
}

int32_t Orvane::PlanNextIndex() {
  int32_t following = FollowingIndex();
  if (following != kDrawAtRandom) return following;
  if (Paths_.empty()) return -1;
  const bool kept =
      plannedDraw_ && plannedDraw_->from == CurrentIndex && plannedDraw_->entries == Paths_.size();
  if (!kept) plannedDraw_ = PlannedDraw{CurrentIndex, Paths_.size(), ShuffleNextIndex()};
  return plannedDraw_->index;
}

void Orvane::SetShuffle(bool on) {
  SetFlag(Shuffle, on);
}
void Orvane::SetRepeatOne(bool on) {
  SetFlag(RepeatOne, on);
}
void Orvane::SetRepeatAll(bool on) {
  SetFlag(RepeatAll, on);
}
void Orvane::SetFlag(bool& flag, bool on) {
  if (std::exchange(flag, on) != on) Changed();
}

void Orvane::NextTrack() {
  int32_t next = device_.DeviceMode() == ModeNotReady || Paths_.empty() ? -1 : NextIndex();
  if (next < 0) {
    StopPlayback();
  } else {
    PlayIndex(next);
  }
}

void Orvane::PrevTrack() {
  if (device_.DeviceMode() != ModeNotReady && !Paths_.empty() && CurrentIndex != 0) {
    PlayIndex(CurrentIndex - 1);
  }
}

void Orvane::DeviceNotify() {
  int32_t position = device_.DevicePosition();
  if (position == device_.DeviceLength()) NextTrack();
}

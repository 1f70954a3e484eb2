// The seek bar: the knob follows the playing position on every tick, a press
// on the track jumps, and a left drag of the knob (which holds the mouse
// capture) seeks where it is released. While the knob is held the timer
// stands still, so neither knob is refreshed.
#include <algorithm>
#include <utility>

#include "head/head_form.h"
#include "head/rounding.h"
#include "head/tick_schedule.h"

using media::ModePlaying;

void THeadForm::postimerTimer() {
  seekTick();
  volumeTick();
}

// A volume changed by another program is told by the device, so an idle
// window needs no tick to follow it; while a file plays the window sleeps
// until the seek knob has its next pixel to take. The tick itself still
// reads the position and places both knobs as ever.
std::optional<int> THeadForm::postimerDue() {
  if (vol.OnMouseMove || volumeTickPending_) return 0;
  if (mplayer.DeviceMode() != ModePlaying) return std::nullopt;
  try {
    auto until = tick_schedule::untilSeekKnobMoves(mplayer.DevicePosition(), mplayer.DeviceLength(),
                                                   positioner.left());
    if (!until) return std::nullopt;
    return static_cast<int>(std::min<int64_t>(*until, INT32_MAX));
  } catch (const media::EMCIDeviceError&) {
    return 0;  // the tick meets the same error and reports it
  }
}

void THeadForm::seekTick() {
  if (mplayer.DeviceMode() != ModePlaying) return;
  int32_t position = mplayer.DevicePosition();
  int32_t length = mplayer.DeviceLength();
  // A length that a later part of the file corrects is told like any change.
  if (length != std::exchange(seenLength_, length)) playerChanged();
  if (length == 0) return;  // nothing to measure against: the knob stays
  positioner.setLeft(rounding::knobLeftForPosition(position, length));
}

void THeadForm::posMouseDown(forms::MouseButton, int x, int) {
  if (mplayer.DeviceMode() != ModePlaying) return;
  seekPlaying(rounding::positionForTrackPress(mplayer.DeviceLength(), x));
}

void THeadForm::seekPlaying(int32_t position) {
  mplayer.DeviceSeek(position);
  mplayer.DevicePlay();
  player_->positionJumped();
}

void THeadForm::positionerMouseDown(forms::MouseButton, int x, int) {
  if (mplayer.DeviceMode() != ModePlaying) return;
  positioner.OnMouseMove = [this](int mx, int my) { positionerMouseMove(mx, my); };
  positioner.OnMouseUp = [this](forms::MouseButton b, int ux, int uy) {
    positionerMouseUp(b, ux, uy);
  };
  postimer.setEnabled(false);
  DragStartX = x;
}

void THeadForm::positionerMouseMove(int x, int y) {
  int limit = pos.left() + pos.width() - positioner.width() - 5;
  if (positioner.left() >= limit || positioner.left() < pos.left()) {
    positionerMouseUp(forms::MouseButton::Left, x, y);
    return;
  }
  positioner.setLeft(positioner.left() + x - DragStartX);
}

// The drag always ends and the timer always runs again. The seek itself
// needs an open file: after the entry that followed failed to open there is
// nothing to seek in, and the release only ends the drag.
void THeadForm::positionerMouseUp(forms::MouseButton, int, int) {
  endSeekDrag();
  if (mplayer.DeviceMode() == media::ModeNotReady) return;
  seekPlaying(rounding::positionForKnob(mplayer.DeviceLength(), pos.left(), pos.width(),
                                        positioner.left(), positioner.width()));
}

void THeadForm::endSeekDrag() {
  positioner.OnMouseMove = nullptr;
  positioner.OnMouseUp = nullptr;
  postimer.setEnabled(true);
}

// The seek bar: the knob follows the playing position on every tick, a press
// on the track jumps, and a left drag of the knob (which holds the mouse
// capture) seeks where it is released. While the knob is held the timer
// stands still, so neither knob is refreshed.
#include <utility>

#include "head/head_form.h"
#include "head/rounding.h"

using media::ModePlaying;

void THeadForm::postimerTimer() {
  seekTick();
  volumeTick();
}

// A volume changed by another program is told by the device, so an idle
// window needs no tick to follow it.
bool THeadForm::postimerNeeded() {
  return mplayer.DeviceMode() == ModePlaying || vol.OnMouseMove || volumeTickPending_;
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

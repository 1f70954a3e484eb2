// The volume slider over the system's output volume: a press on the track or
// a drag of the knob writes a level (both channels alike), and the tick after
// a write places the knob from the device's current volume. A change made by
// another program places it as soon as the device tells of it. volumeTick is
// the one place where the shown volume changes.
#include <algorithm>
#include <utility>

#include "head/head_form.h"
#include "head/rounding.h"

void THeadForm::ChooseVolumeDevice() {
  VolumeDevice = -1;
  uint32_t count = waveOut_.GetNumDevs();
  for (uint32_t d = 0; d < count; ++d) {
    volume::WaveOutCaps caps;  // a failed query leaves no flags set
    waveOut_.GetDevCaps(d, caps);
    if (caps.dwSupport & volume::WAVECAPS_VOLUME) {
      VolumeDevice = static_cast<int32_t>(d);
      volumeTick();
      return;
    }
  }
}

// A single move can carry the knob past an end; what is written then is
// kept within 0..255.
void THeadForm::writeVolumeLevel(int32_t level) {
  if (VolumeDevice == -1) return;
  uint32_t channel = static_cast<uint32_t>(std::clamp(level, 0, 255)) << 8;
  waveOut_.SetVolume(static_cast<uint32_t>(VolumeDevice), channel | (channel << 16));
  volumeTickPending_ = true;
}

int32_t THeadForm::volumeKnobLevel() const {
  return rounding::levelForKnob(vollab.left(), vollab.width(), vol.left(), vol.width());
}

void THeadForm::vollabMouseDown(forms::MouseButton, int x, int) {
  writeVolumeLevel(rounding::levelForTrackPress(vollab.width(), x));
}

void THeadForm::volMouseDown(forms::MouseButton button, int x, int) {
  if (button != forms::MouseButton::Left) return;
  vol.OnMouseMove = [this](int mx, int my) { volMouseMove(mx, my); };
  vol.OnMouseUp = [this](forms::MouseButton b, int ux, int uy) { volMouseUp(b, ux, uy); };
  DragStartX = x;
}

void THeadForm::volMouseMove(int x, int y) {
  int leftEnd = vollab.left();
  int rightEnd = vollab.left() + vollab.width() - vol.width();
  if (vol.left() > rightEnd) {
    vol.setLeft(rightEnd);
    volMouseUp(forms::MouseButton::Left, x, y);
  } else if (vol.left() < leftEnd) {
    vol.setLeft(leftEnd);
    volMouseUp(forms::MouseButton::Left, x, y);
  } else {
    vol.setLeft(vol.left() + x - DragStartX);
    writeVolumeLevel(volumeKnobLevel());
  }
}

void THeadForm::volMouseUp(forms::MouseButton, int, int) {
  writeVolumeLevel(volumeKnobLevel());
  endVolumeDrag();
}

void THeadForm::endVolumeDrag() {
  vol.OnMouseMove = nullptr;
  vol.OnMouseUp = nullptr;
}

// While the seek knob is held neither knob moves; the tick after the drag
// shows the change.
void THeadForm::volumeChanged() {
  if (postimer.enabled()) {
    volumeTick();
  } else {
    volumeTickPending_ = true;
  }
}

void THeadForm::volumeTick() {
  volumeTickPending_ = false;
  if (VolumeDevice == -1) return;
  uint32_t volume = 0;
  // A sound server that went away answers nothing: the knob stays.
  bool answers = waveOut_.GetVolume(static_cast<uint32_t>(VolumeDevice), volume);
  if (answers != std::exchange(volumeAnswers_, answers)) playerChanged();
  if (!answers) return;
  uint32_t s = ((volume & 0xFFFF) + (volume >> 16)) >> 9;
  vol.setLeft(rounding::knobLeftForVolume(s, vollab.left(), vollab.width(), vol.width()));
  if (static_cast<int32_t>(s) != shownVolumeLevel_) {
    shownVolumeLevel_ = static_cast<int32_t>(s);
    playerChanged();
  }
}

int32_t THeadForm::shownVolumeLevel() const {
  return shownVolumeLevel_ >= 0 ? shownVolumeLevel_ : std::clamp(volumeKnobLevel(), 0, 255);
}

std::optional<int32_t> THeadForm::knownVolumeLevel() const {
  if (VolumeDevice == -1 || !volumeAnswers_ || shownVolumeLevel_ < 0) return std::nullopt;
  return shownVolumeLevel_;
}

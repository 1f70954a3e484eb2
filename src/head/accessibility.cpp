// The main window as an assistive technology sees it: each zone a button named
// by the word painted under it, the two labels, the repeat mark, the seek bar
// and the volume slider with their values, and the playlist. A button pressed
// there runs the zone's click; a slider's value is set by the press on its
// track that comes nearest to it, so every rule of a press (nothing while
// paused, the levels a press can write) holds for it too.
#include "head/head_form.h"
#include "head/rounding.h"

namespace {

using forms::AccessibleRole;

void describe(forms::Control& control, AccessibleRole role, std::string name) {
  control.accessible.role = role;
  control.accessible.name = std::move(name);
}

}  // namespace

void THeadForm::describeForAssistiveTechnology() {
  const std::pair<forms::Control*, const char*> buttons[] = {
      {&playbut, "Play"},     {&pausebut, "Pause"},   {&stopbut, "Stop"},   {&nextlab, "Next"},
      {&prevlab, "Previous"}, {&repeatbut, "Repeat"}, {&plsh, "Play List"}, {&addbut, "Add"},
      {&delbut, "Del"},       {&savebut, "Save"},     {&loadbut, "Load"},   {&newbut, "New"},
      {&minbut, "Minimise"},  {&exitbut, "Close"},
  };
  for (auto [control, name] : buttons) describe(*control, AccessibleRole::Button, name);
  describe(menu, AccessibleRole::MenuButton, "Orvane");
  describe(optionsmnu, AccessibleRole::MenuButton, "Options");
  describe(abomnu, AccessibleRole::MenuButton, "About");
  describe(namefile, AccessibleRole::Label, "");
  describe(status, AccessibleRole::Label, "");
  describe(repeatim, AccessibleRole::Status, "Repeat One");
  describe(list, AccessibleRole::List, "Playlist");

  readingOrder = {&menu,    &optionsmnu, &abomnu,  &minbut,   &exitbut,  &namefile,
                  &status,  &vollab,     &playbut, &pausebut, &repeatim, &repeatbut,
                  &prevlab, &nextlab,    &stopbut, &plsh,     &pos,      &list,
                  &addbut,  &delbut,     &savebut, &loadbut,  &newbut};

  describe(pos, AccessibleRole::Slider, pos.hint);
  pos.accessible.knob = &positioner;
  pos.accessible.value = [this] { return seekValue(); };
  pos.accessible.setValue = [this](double seconds) { seekToSeconds(seconds); };

  describe(vollab, AccessibleRole::Slider, "Volume");
  vollab.accessible.knob = &vol;
  vollab.accessible.value = [this] {
    return forms::SliderValue{0, 255, static_cast<double>(shownVolumeLevel()),
                              256.0 / vollab.width()};
  };
  vollab.accessible.setValue = [this](double level) {
    vollabMouseDown(forms::MouseButton::Left, rounding::trackPressForLevel(vollab.width(), level),
                    0);
  };
}

// In seconds of the open entry; nothing to measure while none is open.
forms::SliderValue THeadForm::seekValue() {
  if (mplayer.DeviceMode() == media::ModeNotReady) return {};
  try {
    double length = mplayer.DeviceLength() / 1000.0;
    return {0, length, mplayer.DevicePosition() / 1000.0, length / 168};
  } catch (const media::EMCIDeviceError&) {
    return {};
  }
}

void THeadForm::seekToSeconds(double seconds) {
  if (mplayer.DeviceMode() != media::ModePlaying) return;  // as the press itself says
  posMouseDown(forms::MouseButton::Left,
               rounding::trackPressForPosition(mplayer.DeviceLength(), seconds * 1000, pos.width()),
               0);
}

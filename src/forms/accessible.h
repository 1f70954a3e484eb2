// What an assistive technology (a screen reader, voice or switch control) is
// told of a control: its role, the name it is spoken by and, for a slider,
// its value. A skinned control is a rectangle over a painted word, so the
// window's definition says what the word is; the platform adapter turns this
// into the desktop's accessibility tree. Nothing here takes the keyboard: a
// control pressed through the tree runs its click, as the mouse does.
#pragma once

#include <functional>
#include <string>

namespace forms {

class Control;

enum class AccessibleRole {
  None,        // not in the tree (pictures, the grip)
  Button,      // pressed: runs the control's click
  MenuButton,  // a button whose click opens a popup menu
  Label,       // its text is the label's own
  Status,      // a mark that shows a state while it is visible
  Slider,      // a value between a least and a greatest one, set as a press sets it
  List,        // the list box's lines
};

struct SliderValue {
  double minimum = 0;
  double maximum = 0;
  double current = 0;
  double step = 0;  // the least change a set can make; 0 for none known
};

struct Accessible {
  AccessibleRole role = AccessibleRole::None;
  std::string name;  // for a label, its text stands instead

  // A slider: the picture whose moves show its value changing, what it reads
  // now (never throws), and how a value is set (run through the dispatch
  // point, as a press on the slider's track is).
  const Control* knob = nullptr;
  std::function<SliderValue()> value;
  std::function<void(double value)> setValue;
};

}  // namespace forms

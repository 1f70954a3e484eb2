// The instruction window: a borderless picture naming the header's controls,
// shown modally from the about menu and hidden again by its Close zone.
#pragma once

#include "forms/control.h"
#include "forms/form.h"
#include "forms/platform.h"

// The instruction window, shown modally from the about menu.
class Tinstruction : public forms::Form {
 public:
  explicit Tinstruction(forms::Platform& platform);

  // Shows the window modally at its designed place; returns its modal result.
  int ShowModal();

  void closebutClick() { setModalResult(1); }
  void helpbutClick() {}

  forms::Shape Shape1;    // the window's frame
  forms::Picture Image1;  // the instruction picture
  forms::Zone helpbut;    // Help: does nothing
  forms::Zone closebut;   // Close: hides the window

 private:
  forms::Platform& platform_;
};

#pragma once

#include <optional>

#include "forms/geometry.h"

namespace forms {

class Control;
class ListBox;

// What a form tells the window that shows it. Implemented by the platform
// adapter; a form without a window simply has no host.
class FormHost {
 public:
  virtual ~FormHost() = default;
  virtual void geometryChanged() = 0;  // the form's left, top, width or height
  virtual void controlChanged(Control& control) = 0;
  virtual void linesReset(ListBox& list) = 0;
  virtual void lineRemoved(ListBox& list, int index) = 0;
  virtual void selectionChanged(ListBox& list) = 0;
  virtual void minimize() = 0;
  virtual void closed() = 0;  // the form has run its close handler
  virtual void modalResultSet() = 0;
  // Hands the window's move with the pointer to the window system, from the
  // left press being delivered: where the program cannot place its window
  // itself (nor see where it is), the window system moves it. False where
  // the form moves the window by its own left and top.
  virtual bool startSystemMove() { return false; }
  virtual void captionChanged() {}
  // The part of the window's screen that windows may take (the screen less
  // the panels), where the window system tells it.
  virtual std::optional<Rect> workArea() const { return std::nullopt; }
};

}  // namespace forms

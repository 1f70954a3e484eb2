// A window: its bounds, its controls in drawing order, and the mouse rules.
//
// The platform adapter feeds raw mouse events in client coordinates; the form
// decides which control gets them. A left press captures the mouse for the
// pressed control until the left release; other presses capture nothing. A
// click is a left press and release on the same control with the pointer
// still over it; the second press of a double-click clicks nothing. When a
// modal box opens while the left button is held, the capture is cancelled and
// the captured control gets a left release at -1,-1.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "forms/control.h"
#include "forms/form_host.h"
#include "forms/geometry.h"

namespace forms {

class ListBox;

class Form {
 public:
  Form(std::string name, Rect bounds);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  const std::string& name() const { return name_; }
  std::string caption;  // the window's title
  void setCaption(std::string text);
  // What an assistive technology calls the window; the caption when empty.
  std::string accessibleName;
  // The order an assistive technology reads the controls in (rows, top to
  // bottom); drawing order when empty.
  std::vector<Control*> readingOrder;

  const Rect& bounds() const { return bounds_; }
  int left() const { return bounds_.left; }
  int top() const { return bounds_.top; }
  int width() const { return bounds_.width; }
  int height() const { return bounds_.height; }
  void setLeft(int left);
  void setTop(int top);
  void setHeight(int height);
  // The window system reports the window's client area at this place (a
  // window manager moved it, or placed it when it mapped): the form takes
  // it as its own, without asking the window to move again.
  void movedTo(int left, int top) {
    bounds_.left = left;
    bounds_.top = top;
  }

  std::optional<Rect> workArea() const { return host_ ? host_->workArea() : std::nullopt; }

  const std::vector<Control*>& controls() const { return controls_; }
  Control* find(const std::string& name) const;
  // The topmost visible control under a client point, or nullptr.
  Control* controlAt(int x, int y) const;

  // Runs before a press, a release or a click reaches a control, through the
  // dispatch point: what the window must finish first (the main window takes
  // the list its start read). A move without a press needs nothing of it.
  std::function<void()> beforeInput;

  // Raw mouse input, client coordinates.
  void mouseDown(MouseButton button, int x, int y, bool doubleClick = false);
  void mouseMove(int x, int y);
  void mouseUp(MouseButton button, int x, int y);
  void cancelCapture();
  Control* captured() const { return captured_; }

  // Whether the mouse could reach the control: shown, and inside the window.
  bool reachable(const Control& control) const;
  // Whether a press on the control could be made now: reachable, and no
  // other control holds the mouse capture (a drag of it is under way).
  bool available(const Control& control) const {
    return reachable(control) && (!captured_ || captured_ == &control);
  }
  // A click that comes from elsewhere than the mouse (an assistive technology
  // presses the control): the control's click handler runs as a left press
  // and release on it run it, through the dispatch point. Nothing runs for a
  // control that is not available. False when nothing ran.
  bool click(Control& control);
  // The control whose click handler is running (the menu or box it opened is
  // showing), or nullptr.
  Control* clicking() const { return clicking_; }

  void minimize();
  // From a left press's handler: asks the window system to move the window
  // with the pointer until the button is released (the press's capture then
  // ends). False where the form's own left and top move the window.
  bool startSystemMove() { return host_ && host_->startSystemMove(); }
  // Runs OnClose (once), then tells the window it is closed.
  void close();
  std::function<void()> OnClose;

  int modalResult() const { return modalResult_; }
  void setModalResult(int result);

  void setHost(FormHost* host) { host_ = host; }
  FormHost* host() const { return host_; }

 private:
  friend class Control;
  void add(Control& control) { controls_.push_back(&control); }
  void geometryChanged();
  void runClick(Control& control);

  std::string name_;
  Rect bounds_;
  std::vector<Control*> controls_;
  FormHost* host_ = nullptr;
  Control* captured_ = nullptr;
  Control* clickPending_ = nullptr;
  Control* clicking_ = nullptr;
  bool closing_ = false;
  int modalResult_ = 0;
};

// Cancels the mouse capture of every form, as a modal window opening does.
// Whoever opens a modal box or dialog calls this first.
void cancelCaptures();

}  // namespace forms

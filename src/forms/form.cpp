/*
 * Routes raw mouse events to the captured control or else the topmost visible one under the point,
 * turns a left press and release on one control into its click, and runs every handler through
 * dispatch. A process-wide list of live forms lets cancelCaptures reach each one, and changes are
 * passed to the host when there is one.
 */
#include "forms/form.h"

#include <algorithm>
#include <utility>

#include "forms/dispatch.h"
#include "forms/list_box.h"

namespace forms {
namespace {

std::vector<Form*>& liveForms() {
  static std::vector<Form*> forms;
  return forms;
}

// Handlers are copied before they run: a drag's release handler detaches
// itself (and its move handler) while it runs.
void deliver(Control::MouseHandler handler, MouseButton button, int x, int y) {
  if (handler) dispatch([&] { handler(button, x, y); });
}

}  // namespace

Form::Form(std::string name, Rect bounds) : name_(std::move(name)), bounds_(bounds) {
  liveForms().push_back(this);
}

Form::~Form() {
  // Erasing here keeps cancelCaptures from reaching a destroyed form.
  std::erase(liveForms(), this);
}

void Form::setCaption(std::string text) {
  if (text == caption) return;
  caption = std::move(text);
  if (host_) host_->captionChanged();
}

void Form::setLeft(int left) {
  bounds_.left = left;
  geometryChanged();
}

void Form::setTop(int top) {
  bounds_.top = top;
  geometryChanged();
}

void Form::setHeight(int height) {
  bounds_.height = height;
  geometryChanged();
}

void Form::geometryChanged() {
  if (host_) host_->geometryChanged();
}

Control* Form::find(const std::string& name) const {
  auto it = std::find_if(controls_.begin(), controls_.end(),
                         [&](Control* c) { return c->name() == name; });
  return it == controls_.end() ? nullptr : *it;
}

Control* Form::controlAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= bounds_.width || y >= bounds_.height) return nullptr;
  // Reverse drawing order: the control drawn last is on top, so it wins where controls overlap.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    if ((*it)->visible() && (*it)->bounds().contains(x, y)) return *it;
  }
  return nullptr;
}

void Form::mouseDown(MouseButton button, int x, int y, bool doubleClick) {
  if (beforeInput) dispatch(beforeInput);
  Control* target = captured_ ? captured_ : controlAt(x, y);
  if (!target) return;
  if (button == MouseButton::Left) {
    captured_ = target;
    // The second press of a double-click arms no click, so its release runs no OnClick; OnDblClick
    // runs on the press instead.
    clickPending_ = doubleClick ? nullptr : target;
    if (doubleClick && target->OnDblClick) dispatch(Control::Handler(target->OnDblClick));
  }
  deliver(target->OnMouseDown, button, x - target->left(), y - target->top());
}

void Form::mouseMove(int x, int y) {
  Control* target = captured_ ? captured_ : controlAt(x, y);
  if (!target || !target->OnMouseMove) return;
  Control::MoveHandler handler = target->OnMouseMove;
  dispatch([&] { handler(x - target->left(), y - target->top()); });
}

void Form::mouseUp(MouseButton button, int x, int y) {
  if (beforeInput) dispatch(beforeInput);
  Control* target = captured_ ? captured_ : controlAt(x, y);
  if (button == MouseButton::Left) captured_ = nullptr;  // ends just before the handler runs
  if (!target) return;
  bool clicked = false;
  if (button == MouseButton::Left) {
    // A release off the pressed control clicks nothing: pressed at 10,10 on a control at left 0
    // and 20 wide, released at 25,10, contains fails.
    clicked = clickPending_ == target && target->bounds().contains(x, y);
    clickPending_ = nullptr;
  }
  if (clicked) runClick(*target);
  deliver(target->OnMouseUp, button, x - target->left(), y - target->top());
}

void Form::runClick(Control& control) {
  if (!control.OnClick) return;
  // clicking_ is saved and restored rather than cleared, so a click run from inside another's
  // handler leaves the outer control reported by clicking() once it returns.
  Control* outer = std::exchange(clicking_, &control);
  dispatch(Control::Handler(control.OnClick));
  clicking_ = outer;
}

bool Form::reachable(const Control& control) const {
  // Partly off-window controls count as reachable: one at left -5 and 10 wide still has pixels 0
  // to 4 inside.
  return control.visible() && control.top() < height() && control.left() < width() &&
         control.top() + control.height() > 0 && control.left() + control.width() > 0;
}

bool Form::click(Control& control) {
  if (beforeInput) dispatch(beforeInput);
  if (!available(control)) return false;
  runClick(control);
  return true;
}

void Form::cancelCapture() {
  Control* target = captured_;
  if (!target) return;
  // State is cleared before the release handler runs, so a handler that opens a box and calls
  // cancelCaptures again finds nothing left to cancel here.
  captured_ = nullptr;
  clickPending_ = nullptr;
  // -1,-1 is passed straight through, not made relative to the control's left and top.
  deliver(target->OnMouseUp, MouseButton::Left, -1, -1);
}

void Form::minimize() {
  if (host_) host_->minimize();
}

void Form::close() {
  // closing_ is never reset, so OnClose and the host's closed run at most once per form, even when
  // OnClose calls close.
  if (closing_) return;
  closing_ = true;
  dispatch(OnClose);
  if (host_) host_->closed();
}

void Form::setModalResult(int result) {
  modalResult_ = result;
  if (host_) host_->modalResultSet();
}

void cancelCaptures() {
  // A release handler may itself open a box; copy the list first.
  std::vector<Form*> forms = liveForms();
  for (Form* form : forms) form->cancelCapture();
}

void Control::changed() {
  if (owner_.host_) owner_.host_->controlChanged(*this);
}

Control::Control(Form& owner, Kind kind, std::string name, Rect bounds)
    : owner_(owner), kind_(kind), name_(std::move(name)), bounds_(bounds) {
  // Registering from the base constructor puts controls in construction order, which is the
  // drawing and hit-test order.
  owner.add(*this);
}

void Control::setLeft(int left) {
  if (left == bounds_.left) return;
  bounds_.left = left;
  changed();
}

void Control::setVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  changed();
}

void Label::setText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  changed();
}

}  // namespace forms

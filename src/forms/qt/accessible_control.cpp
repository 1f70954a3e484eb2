/*
 * Gives each form control that has an accessible role a Qt accessibility object, and keeps a
 * per-window registry that creates those objects when first asked and sends change events.
 * ControlAccessible reads the control's description, bounds and reachability from the form at
 * every query, so it keeps no copy of them; its press and set-value requests are queued through
 * runWhenFree. AccessibleControls maps each control to its id in Qt's cache and records the label
 * text and reachability it last reported, so events are sent only on a real change. Its
 * constructor records every control's starting state, so it must be built once the form's controls
 * exist.
 */
#include "forms/qt/accessible_control.h"

#include <QApplication>
#include <QMenu>
#include <cmath>
#include <utility>

#include "forms/dispatch.h"
#include "forms/qt/form_window.h"

namespace forms::qt {
namespace {

// Control texts are held as UTF-8 bytes. Passing the size explicitly means every byte is
// converted, even past an embedded NUL.
QString fromBytes(const std::string& bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

// An open popup blocks every window, including the one it belongs to. A modal window blocks every
// window except itself, so a modal form's own controls still respond.
bool blockedByModal(const QWidget* window) {
  if (QApplication::activePopupWidget()) return true;
  const QWidget* modal = QApplication::activeModalWidget();
  return modal && modal != window;
}

bool accessibilityActive() {
  return QAccessible::isActive();
}

ControlAccessible::ControlAccessible(FormWindow& window, Control& control)
    : window_(&window), control_(control) {}

// window_ is a QPointer, so once the window is destroyed this and parent() return null instead of
// dangling, and isValid reports false.
QWindow* ControlAccessible::window() const {
  return window_ ? window_->windowHandle() : nullptr;
}

QAccessibleInterface* ControlAccessible::parent() const {
  return window_ ? QAccessible::queryAccessibleInterface(window_.data()) : nullptr;
}

// A menu button's menu, while its click shows it, is its child: the desktop's
// tree leaves popup menus out of the application's windows.
QAccessibleInterface* ControlAccessible::openMenu() const {
  // The menu counts as this button's child only while the form reports this very control as the
  // one being clicked, so a menu opened from elsewhere is not claimed.
  if (!window_ || control_.accessible.role != AccessibleRole::MenuButton ||
      window_->form().clicking() != &control_)
    return nullptr;
  // Only the window's direct children are searched, and the first visible menu is taken.
  for (QMenu* menu : window_->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
    if (menu->isVisible()) return QAccessible::queryAccessibleInterface(menu);
  }
  return nullptr;
}

QAccessibleInterface* ControlAccessible::child(int index) const {
  return index == 0 ? openMenu() : nullptr;
}

int ControlAccessible::childCount() const {
  return openMenu() ? 1 : 0;
}

// Only the menu open right now answers 0, so a menu object that has since closed gets -1.
int ControlAccessible::indexOfChild(const QAccessibleInterface* child) const {
  return child && child == openMenu() ? 0 : -1;
}

QString ControlAccessible::labelText() const {
  // Only a control of kind Label carries text; any other kind gives empty text, even when its role
  // is Label.
  if (control_.kind() != Control::Kind::Label) return {};
  return fromBytes(static_cast<const Label&>(control_).text());
}

QString ControlAccessible::text(QAccessible::Text t) const {
  // Only the name is supplied; description, help and the other texts stay empty.
  if (t != QAccessible::Name) return {};
  if (control_.accessible.role == AccessibleRole::Label) return labelText();
  return fromBytes(control_.accessible.name);
}

QRect ControlAccessible::rect() const {
  if (!window_) return {};
  const Rect& box = control_.bounds();
  // The control's bounds are relative to the window, but Qt expects screen coordinates, so the top
  // left corner is mapped through the window.
  return {window_->mapToGlobal(QPoint(box.left, box.top)), QSize(box.width, box.height)};
}

QAccessible::Role ControlAccessible::role() const {
  switch (control_.accessible.role) {
    case AccessibleRole::Button:
      return QAccessible::PushButton;
    case AccessibleRole::MenuButton:
      return QAccessible::ButtonMenu;
    case AccessibleRole::Label:
      return QAccessible::StaticText;
    case AccessibleRole::Status:
      return QAccessible::StatusBar;
    case AccessibleRole::Slider:
      return QAccessible::Slider;
    case AccessibleRole::List:
      return QAccessible::List;
    case AccessibleRole::None:
      break;
  }
  // A role of None, or any value the switch does not list, gives NoRole.
  return QAccessible::NoRole;
}

// Out of sight (hidden, or below a collapsed window's edge) is what a mouse
// cannot reach either. Nothing here takes the keyboard focus.
QAccessible::State ControlAccessible::state() const {
  QAccessible::State state;
  // A hidden window hides all its controls, whatever the form reports about them.
  const bool shown = window_ && window_->isVisible() && window_->form().reachable(control_);
  state.invisible = !shown;
  state.offscreen = !shown;
  state.readOnly = control_.accessible.role == AccessibleRole::Label;
  if (control_.accessible.role == AccessibleRole::MenuButton) {
    state.hasPopup = true;
    state.expandable = true;  // what the desktop's tree says of a button with a menu
    // The button counts as expanded exactly while openMenu finds a visible menu for it.
    state.expanded = openMenu() != nullptr;
    state.collapsed = !state.expanded;
  }
  return state;
}

void* ControlAccessible::interface_cast(QAccessible::InterfaceType type) {
  // Qt asks for each sub-interface in turn. A role without a match gets null, so a label offers no
  // action and a button offers no value, even though the class implements all three interfaces.
  const AccessibleRole role = control_.accessible.role;
  const bool button = role == AccessibleRole::Button || role == AccessibleRole::MenuButton;
  if (type == QAccessible::ActionInterface && button)
    return static_cast<QAccessibleActionInterface*>(this);
  if (type == QAccessible::ValueInterface && role == AccessibleRole::Slider)
    return static_cast<QAccessibleValueInterface*>(this);
  if (type == QAccessible::TextInterface && role == AccessibleRole::Label)
    return static_cast<QAccessibleTextInterface*>(this);
  return nullptr;
}

QStringList ControlAccessible::actionNames() const {
  return {pressAction()};
}

void ControlAccessible::doAction(const QString& actionName) {
  if (actionName != pressAction() || !window_) return;
  // The control is captured by pointer because the lambda runs later, after this call has
  // returned.
  Control* control = &control_;
  runWhenFree(window_.data(), [control](FormWindow& window) { window.form().click(*control); });
}

SliderValue ControlAccessible::sliderValue() const {
  // A slider without a value callback reads as a default SliderValue instead of calling an empty
  // function.
  return control_.accessible.value ? control_.accessible.value() : SliderValue{};
}

QVariant ControlAccessible::currentValue() const {
  return sliderValue().current;
}

QVariant ControlAccessible::maximumValue() const {
  return sliderValue().maximum;
}

QVariant ControlAccessible::minimumValue() const {
  return sliderValue().minimum;
}

QVariant ControlAccessible::minimumStepSize() const {
  return sliderValue().step;
}

// As a press on the slider's track, and only where one could be made.
void ControlAccessible::setCurrentValue(const QVariant& value) {
  bool isNumber = false;
  const double wanted = value.toDouble(&isNumber);
  // A value that is not a number, or is NaN or infinite, is dropped, as is any request on a
  // control without a setter; for example, "abc" or inf never reaches the slider.
  if (!isNumber || !std::isfinite(wanted) || !control_.accessible.setValue || !window_) return;
  Control* control = &control_;
  runWhenFree(window_.data(), [control, wanted](FormWindow& window) {
    // This is checked again when the queued call runs, because the control may have become
    // unavailable in the meantime.
    if (!window.form().available(*control)) return;
    dispatch([&] { control->accessible.setValue(wanted); });
  });
}

QString ControlAccessible::text(int startOffset, int endOffset) const {
  const QString all = labelText();
  // An end of -1, or one past the text, means the end of the text. For "Playing", (2, -1) gives
  // "aying", while (5, 3) gives nothing because the start is not before the end.
  if (endOffset < 0 || endOffset > all.size()) endOffset = static_cast<int>(all.size());
  if (startOffset < 0 || startOffset >= endOffset) return {};
  return all.mid(startOffset, endOffset - startOffset);
}

QString ControlAccessible::attributes(int, int* start, int* end) const {
  *start = 0;
  *end = characterCount();
  // The whole text is reported as a single run with no attributes.
  return {};
}

AccessibleControls::AccessibleControls(FormWindow& window) : window_(window) {
  // Every control's starting reachability and label text are recorded, so the first change is
  // compared with real values rather than defaults.
  for (Control* control : window.form().controls()) remember(*control);
}

AccessibleControls::~AccessibleControls() {
  // Each registered object is removed from Qt's cache, which also deletes it, so no object
  // outlives the window it points into.
  for (const auto& [control, id] : ids_) QAccessible::deleteAccessibleInterface(id);
}

void AccessibleControls::remember(const Control& control) {
  // Controls without a role are never reported, so they are not tracked.
  if (control.accessible.role == AccessibleRole::None) return;
  shown_[&control] = window_.form().reachable(control);
  if (control.kind() == Control::Kind::Label)
    spokenText_[&control] = fromBytes(static_cast<const Label&>(control).text());
}

QAccessibleInterface* AccessibleControls::interfaceFor(Control& control) {
  auto found = ids_.find(&control);
  // The object is found through its registered id, because Qt owns it once it is registered.
  if (found != ids_.end()) return QAccessible::accessibleInterface(found->second);
  auto* made = new ControlAccessible(window_, control);
  ids_[&control] = QAccessible::registerAccessibleInterface(made);
  return made;
}

// A label tells its new text twice, as its name and as its text, so a
// screen reader speaks "Playing" whichever it follows; a knob's move is its
// slider's new value; a control shown or hidden tells so. What was last
// told is kept whether or not anyone listens, so the first event after an
// assistive technology starts says what changed from.
void AccessibleControls::controlChanged(Control& control) {
  // A control without a role may still be some slider's knob, and its change is reported as that
  // slider's new value.
  if (control.accessible.role == AccessibleRole::None) return tellKnobMoved(control);
  if (control.kind() == Control::Kind::Label) {
    const QString now = fromBytes(static_cast<const Label&>(control).text());
    // The new text is stored and the previous one returned; a label seen for the first time
    // returns an empty string.
    const QString before = std::exchange(spokenText_[&control], now);
    if (now != before && accessibilityActive()) {
      QAccessibleInterface* label = interfaceFor(control);
      QAccessibleEvent named(label, QAccessible::NameChanged);
      QAccessible::updateAccessibility(&named);
      // Offset 0 with the whole old and new texts reports that the entire label was replaced.
      QAccessibleTextUpdateEvent updated(label, 0, before, now);
      QAccessible::updateAccessibility(&updated);
    }
  }
  tellShown(control);
}

void AccessibleControls::tellKnobMoved(const Control& knob) {
  if (!accessibilityActive()) return;
  for (Control* slider : window_.form().controls()) {
    // Every slider whose knob is this control and which can report a value gets an event, so a
    // knob shared by two sliders reports to both.
    if (slider->accessible.knob != &knob || !slider->accessible.value) continue;
    QAccessibleValueChangeEvent moved(interfaceFor(*slider), slider->accessible.value().current);
    QAccessible::updateAccessibility(&moved);
  }
}

void AccessibleControls::reachChanged() {
  for (Control* control : window_.form().controls()) {
    // Controls without a role are skipped, matching what remember tracks.
    if (control->accessible.role != AccessibleRole::None) tellShown(*control);
  }
}

// The list's view tells its own showing and hiding.
void AccessibleControls::tellShown(Control& control) {
  const bool shown = window_.form().reachable(control);
  // The new reachability is stored, and nothing more happens if it equals what was last reported.
  // A control never recorded compares against false, so one first seen as shown is reported once.
  if (std::exchange(shown_[&control], shown) == shown) return;
  // The state stored above is kept even when nobody is listening or the control is a list box, so
  // later changes are compared against the truth.
  if (!accessibilityActive() || control.kind() == Control::Kind::ListBox) return;
  QAccessibleEvent told(interfaceFor(control),
                        shown ? QAccessible::ObjectShow : QAccessible::ObjectHide);
  QAccessible::updateAccessibility(&told);
}

}  // namespace forms::qt

// A form's control in Qt's accessibility tree: a button, label, status mark or
// slider as the control's description (forms/accessible.h) says, a child of
// its form window's object. It is no widget, so the window's registry
// (AccessibleControls) makes one per control when the tree first asks for it,
// hands it to Qt's cache and removes it from there before the window goes.
//
// What an assistive technology asks for runs later, posted to the window's
// event loop, never inside the bus call that asked: a click may open a menu
// or a box, which would hold the caller until it closes. It then runs only
// as a mouse click could: not while a modal window or a popup menu of the
// program blocks this window, not on a control out of sight, not while
// another control holds the mouse capture.
#pragma once

#include <QAccessibleInterface>
#include <QPointer>
#include <QWidget>
#include <unordered_map>

#include "forms/control.h"

namespace forms::qt {

class FormWindow;

// Whether a modal window or a popup menu other than `window` takes the input now.
bool blockedByModal(const QWidget* window);

// Whether Qt's accessibility bridge serves anyone; events are made only then.
bool accessibilityActive();

// Runs `request(widget)` in the event loop once the bus call that asked for
// it has returned, if the widget is still there and its window takes input.
template <typename Widget, typename Request>
void runWhenFree(Widget* widget, Request request) {
  QMetaObject::invokeMethod(
      widget,
      [widget = QPointer<Widget>(widget), request] {
        if (widget && !blockedByModal(widget->window())) request(*widget);
      },
      Qt::QueuedConnection);
}

class ControlAccessible : public QAccessibleInterface,
                          public QAccessibleActionInterface,
                          public QAccessibleValueInterface,
                          public QAccessibleTextInterface {
 public:
  ControlAccessible(FormWindow& window, Control& control);

  Control& control() const { return control_; }

  // QAccessibleInterface
  bool isValid() const override { return !window_.isNull(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int index) const override;
  int childCount() const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override;
  QAccessible::Role role() const override;
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  // QAccessibleActionInterface: a button's Press.
  QStringList actionNames() const override;
  void doAction(const QString& actionName) override;
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  // QAccessibleValueInterface: a slider's.
  QVariant currentValue() const override;
  void setCurrentValue(const QVariant& value) override;
  QVariant maximumValue() const override;
  QVariant minimumValue() const override;
  QVariant minimumStepSize() const override;

  // QAccessibleTextInterface: a label's text, which has no caret and no selection.
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int startOffset, int endOffset) const override;
  int characterCount() const override { return labelText().size(); }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* start, int* end) const override;

 private:
  QString labelText() const;
  QAccessibleInterface* openMenu() const;  // the popup menu this button's click shows
  SliderValue sliderValue() const;

  QPointer<FormWindow> window_;
  Control& control_;
};

// The accessible objects of one form window's controls, and the events that
// tell an assistive technology what changed in them.
class AccessibleControls {
 public:
  explicit AccessibleControls(FormWindow& window);
  ~AccessibleControls();
  AccessibleControls(const AccessibleControls&) = delete;
  AccessibleControls& operator=(const AccessibleControls&) = delete;

  QAccessibleInterface* interfaceFor(Control& control);

  // The form told its window that this control changed (text, place, shown).
  void controlChanged(Control& control);
  // The window's height changed: controls come into sight or leave it.
  void reachChanged();

 private:
  void remember(const Control& control);
  void tellShown(Control& control);
  void tellKnobMoved(const Control& knob);

  FormWindow& window_;
  std::unordered_map<const Control*, QAccessible::Id> ids_;
  std::unordered_map<const Control*, QString> spokenText_;  // a label's text, as last told
  std::unordered_map<const Control*, bool> shown_;          // reachable, as last told
};

}  // namespace forms::qt

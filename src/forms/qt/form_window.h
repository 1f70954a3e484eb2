// One frameless QWidget shows one form: it paints the form's pictures,
// labels and shapes, feeds it the raw mouse events in client coordinates,
// and hosts a list view for each list box, made when the box can first be
// seen: making one is a visible share of a start, which a collapsed window,
// whose playlist panel lies below its bottom edge, need not pay.
//
// The form's left and top are where the window's client area really is: the
// window is placed from them (its client area, whatever frame a window
// manager adds), and every move the window system reports (a manager's move,
// snapping, a placement off a panel at map time) is written back into them.
// A press takes its point in the window as the X server saw it, so it
// reaches the control painted under the pointer. Moves and releases take the
// pointer's screen position less the form's left and top, so a window that
// the grip moves under the pointer sees consistent coordinates before the
// window system has confirmed the move.
//
// A Wayland compositor tells a window neither where it is nor lets it place
// itself: there the form's left and top are where Qt believes the window is
// (from there Qt places popup menus relative to the window), which no drag
// changes; every mouse point is the one inside the window, and the grip
// hands its drag to the compositor.
#pragma once

#include <QEventLoop>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <functional>
#include <unordered_map>

#include "forms/double_click.h"
#include "forms/form.h"
#include "forms/qt/accessible_control.h"
#include "forms/qt/image_store.h"

namespace forms::qt {

class ListBoxView;

class FormWindow : public QWidget, public FormHost {
 public:
  FormWindow(Form& form, ImageStore& images);
  ~FormWindow() override;

  Form& form() const { return form_; }
  // Whether the window system gives windows their places and reports moves.
  bool placesReported() const { return placesReported_; }
  void syncGeometry();

  std::function<void()> onCloseRequest;  // the window system asks to close
  std::function<void()> onClosed;        // the form has closed

  // Runs a nested loop until the form's modal result is set.
  int runModal();
  bool runsModal() const { return !modalLoop_.isNull(); }

  // What assistive technologies see of the form's controls.
  AccessibleControls& accessibleControls() { return accessible_; }
  // The view of a list box, once it is made.
  ListBoxView* listView(const ListBox& list) const;

  // FormHost
  void geometryChanged() override;
  void controlChanged(Control& control) override;
  void linesReset(ListBox& list) override;
  void lineRemoved(ListBox& list, int index) override;
  void selectionChanged(ListBox& list) override;
  void minimize() override { showMinimized(); }
  void closed() override;
  void modalResultSet() override;
  bool startSystemMove() override;
  void captionChanged() override { setWindowTitle(QString::fromStdString(form_.caption)); }
  std::optional<Rect> workArea() const override {
    const QScreen* shown = screen();
    if (!shown) return std::nullopt;
    const QRect area = shown->availableGeometry();
    return Rect{area.x(), area.y(), area.width(), area.height()};
  }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QPoint clientPoint(const QMouseEvent* event) const;
  static QPoint pressPoint(const QMouseEvent* event);
  void deliverPress(MouseButton button, QPoint p, bool isDouble);
  void paintControl(QPainter& painter, const Control& control);
  void paintPicture(QPainter& painter, QPoint topLeft, const std::string& name);
  void updateCursor(const QPoint& client);
  ListBoxView* viewFor(const ListBox& list) const { return listView(list); }
  void makeViewsInSight();

  Form& form_;
  ImageStore& images_;
  // Where each control was last drawn or moved to: a change repaints that too.
  std::unordered_map<const Control*, QRect> painted_;
  std::unordered_map<const ListBox*, ListBoxView*> views_;
  DoubleClickDetector doubleClicks_;
  quint64 lastPressTime_ = 0;
  QPointer<QEventLoop> modalLoop_;
  const bool placesReported_;       // the window system tells and takes window places
  bool systemMoveStarted_ = false;  // by the press being delivered
  AccessibleControls accessible_;
};

}  // namespace forms::qt

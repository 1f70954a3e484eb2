// One frameless QWidget shows one form: it paints the form's pictures,
// labels and shapes, feeds it the raw mouse events in client coordinates,
// and hosts a list view for each list box. Client coordinates come from the
// pointer's screen position less the form's own left and top, never from a
// window position the window system has not confirmed yet, so a window that
// moves under the pointer (the grip) sees consistent coordinates.
#pragma once

#include <QEventLoop>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <unordered_map>

#include "forms/double_click.h"
#include "forms/form.h"
#include "forms/qt/image_store.h"

namespace forms::qt {

class ListBoxView;

class FormWindow : public QWidget, public FormHost {
 public:
  FormWindow(Form& form, ImageStore& images);
  ~FormWindow() override;

  Form& form() const { return form_; }
  void syncGeometry();

  std::function<void()> onCloseRequest;  // the window system asks to close
  std::function<void()> onClosed;        // the form has closed

  // Runs a nested loop until the form's modal result is set.
  int runModal();

  // FormHost
  void geometryChanged() override { syncGeometry(); }
  void controlChanged(Control& control) override;
  void linesReset(ListBox& list) override;
  void lineRemoved(ListBox& list, int index) override;
  void selectionChanged(ListBox& list) override;
  void minimize() override { showMinimized(); }
  void closed() override;
  void modalResultSet() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QPoint clientPoint(const QMouseEvent* event) const;
  void paintControl(QPainter& painter, const Control& control);
  void paintPicture(QPainter& painter, QPoint topLeft, const std::string& name);
  void updateCursor(const QPoint& client);
  ListBoxView* viewFor(ListBox& list);

  Form& form_;
  ImageStore& images_;
  // Where each control was last drawn or moved to: a change repaints that too.
  std::unordered_map<const Control*, QRect> painted_;
  std::unordered_map<const ListBox*, ListBoxView*> views_;
  DoubleClickDetector doubleClicks_;
  quint64 lastPressTime_ = 0;
  QPointer<QEventLoop> modalLoop_;
};

}  // namespace forms::qt

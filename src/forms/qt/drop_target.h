// Files dropped on a window. A drag that carries a URI list is taken (as a
// copy: the dragging program must not remove what it gave), and its list,
// as the dragging program wrote it, goes to the hook with the list line the
// drop landed on (-1: on no line). Drops on a child without a drop rule of
// its own, the list view among them, reach the window.
#pragma once

#include <QObject>
#include <functional>
#include <string>

class QWidget;

namespace forms::qt {

class DropTarget : public QObject {
 public:
  using Hook = std::function<void(const std::string& uriList, int line)>;
  DropTarget(QWidget& window, Hook dropped);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int lineAt(const QPoint& point) const;

  QWidget& window_;
  Hook dropped_;
};

}  // namespace forms::qt

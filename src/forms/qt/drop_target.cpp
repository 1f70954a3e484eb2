/*
 * Filters one window's drag and drop events, accepting only URI-list drags offered as copies. On a
 * drop it hands the raw list, and the list-view row under the drop point, to the hook.
 */
#include "forms/qt/drop_target.h"

#include <QDropEvent>
#include <QListView>
#include <QMimeData>
#include <QWidget>

namespace forms::qt {
namespace {

constexpr char kUriList[] = "text/uri-list";

// Only as a copy, and only what carries URIs.
bool takeAsCopy(QDropEvent* event) {
  // A drag that carries URIs is still refused when the copy action is not among those offered.
  if (!event->mimeData()->hasFormat(kUriList) || !(event->possibleActions() & Qt::CopyAction)) {
    event->ignore();
    return false;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  return true;
}

}  // namespace

DropTarget::DropTarget(QWidget& window, Hook dropped)
    : window_(window), dropped_(std::move(dropped)) {
  window.setAcceptDrops(true);
  window.installEventFilter(this);
}

int DropTarget::lineAt(const QPoint& point) const {
  // Walks up from the deepest child under the point, so a drop on a view's viewport or scroll bar
  // still finds the view.
  for (QWidget* under = window_.childAt(point); under; under = under->parentWidget()) {
    if (auto* view = qobject_cast<QListView*>(under)) {
      // The window point is mapped into viewport coordinates, which indexAt expects.
      QModelIndex index = view->indexAt(view->viewport()->mapFrom(&window_, point));
      return index.isValid() ? index.row() : -1;
    }
  }
  return -1;
}

bool DropTarget::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &window_) return false;
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
      // Returning true consumes the event whether it was accepted or not, so no child handles it.
      takeAsCopy(static_cast<QDropEvent*>(event));
      return true;
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      if (!takeAsCopy(drop)) return true;
      QByteArray list = drop->mimeData()->data(kUriList);
      int line = lineAt(drop->position().toPoint());
      dropped_(std::string(list.constData(), static_cast<size_t>(list.size())), line);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace forms::qt

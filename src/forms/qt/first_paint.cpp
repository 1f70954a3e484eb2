#include "forms/qt/first_paint.h"

#include <QEvent>
#include <QWidget>

#include "forms/dispatch.h"

namespace forms::qt {
namespace {

// Watches the window's events until its first paint, then queues the work
// and goes (deleteLater: an event filter must not delete itself in place).
class FirstPaintWatch : public QObject {
 public:
  FirstPaintWatch(QWidget& window, std::function<void()> then)
      : QObject(&window), then_(std::move(then)) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && then_) {
      watched->removeEventFilter(this);
      QMetaObject::invokeMethod(
          watched, [then = std::move(then_)] { dispatch(then); }, Qt::QueuedConnection);
      then_ = nullptr;
      deleteLater();
    }
    return false;
  }

 private:
  std::function<void()> then_;
};

}  // namespace

void afterFirstPaint(QWidget& window, std::function<void()> then) {
  new FirstPaintWatch(window, std::move(then));
}

}  // namespace forms::qt

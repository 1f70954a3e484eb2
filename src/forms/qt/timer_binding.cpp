#include "forms/qt/timer_binding.h"

#include <QAbstractEventDispatcher>
#include <QTimerEvent>

namespace forms::qt {

TimerBinding::TimerBinding(Timer& timer) : timer_(timer) {
  timer_.onStateChanged = [this] { follow(); };
  connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
          [this] { follow(); });
  follow();
}

TimerBinding::~TimerBinding() {
  timer_.onStateChanged = nullptr;
}

void TimerBinding::timerEvent(QTimerEvent* event) {
  if (event->timerId() == clock_.timerId()) {
    timer_.tick();
  } else {
    QObject::timerEvent(event);
  }
}

void TimerBinding::follow() {
  const bool run = timer_.running();
  if (run && !clock_.isActive()) {
    clock_.start(timer_.interval(), Qt::PreciseTimer, this);
  } else if (!run && clock_.isActive()) {
    clock_.stop();
  }
}

}  // namespace forms::qt

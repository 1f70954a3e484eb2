#include "forms/qt/timer_binding.h"

#include <QAbstractEventDispatcher>

namespace forms::qt {

TimerBinding::TimerBinding(Timer& timer) : timer_(timer) {
  clock_.setInterval(timer.interval());
  clock_.setTimerType(Qt::PreciseTimer);
  connect(&clock_, &QTimer::timeout, this, [this] { timer_.tick(); });
  timer_.onStateChanged = [this] { follow(); };
  connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
          [this] { follow(); });
  follow();
}

TimerBinding::~TimerBinding() {
  timer_.onStateChanged = nullptr;
}

void TimerBinding::follow() {
  const bool run = timer_.running();
  if (run && !clock_.isActive()) {
    clock_.start();
  } else if (!run && clock_.isActive()) {
    clock_.stop();
  }
}

}  // namespace forms::qt

#include "forms/qt/timer_binding.h"

namespace forms::qt {

TimerBinding::TimerBinding(Timer& timer) : timer_(timer) {
  clock_.setInterval(timer.interval());
  clock_.setTimerType(Qt::PreciseTimer);
  connect(&clock_, &QTimer::timeout, this, [this] { timer_.tick(); });
  timer_.onStateChanged = [this] { follow(); };
  follow();
}

TimerBinding::~TimerBinding() {
  timer_.onStateChanged = nullptr;
}

void TimerBinding::follow() {
  if (timer_.enabled()) {
    clock_.start();
  } else {
    clock_.stop();
  }
}

}  // namespace forms::qt

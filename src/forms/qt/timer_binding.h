#pragma once

#include <QBasicTimer>
#include <QObject>
#include <optional>

#include "forms/timer.h"

namespace forms::qt {

// Drives a form timer from the event loop's own timer. Each time the loop is
// about to wait, and whenever the timer is enabled or disabled, the clock is
// set to the form timer's next tick (or stopped when there is none), so a
// change of work given by any event is seen before the thread sleeps again.
// The tick arrives as a timer event straight to this object, with no signal
// and no slot between.
class TimerBinding : public QObject {
 public:
  explicit TimerBinding(Timer& timer);
  ~TimerBinding() override;

 protected:
  void timerEvent(QTimerEvent* event) override;

 private:
  void follow();

  Timer& timer_;
  QBasicTimer clock_;
  std::optional<Timer::Clock::time_point> planned_;  // when clock_ fires, while active
};

}  // namespace forms::qt

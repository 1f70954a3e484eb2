#pragma once

#include <QBasicTimer>
#include <QObject>

#include "forms/timer.h"

namespace forms::qt {

// Drives a form timer from the event loop's own timer: started and stopped
// with the timer's enabled state, so a restarted timer's next tick comes a
// full interval later, and stopped too, each time the event loop is about to
// wait, while the timer is not needed. The tick arrives as a timer event
// straight to this object, with no signal and no slot between: while a file
// plays it is most of what the window's thread does.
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
};

}  // namespace forms::qt

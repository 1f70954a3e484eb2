#pragma once

#include <QObject>
#include <QTimer>

#include "forms/timer.h"

namespace forms::qt {

// Drives a form timer from a QTimer: started and stopped with the timer's
// enabled state, so a restarted timer's next tick comes a full interval later,
// and stopped too, each time the event loop is about to wait, while the timer
// is not needed.
class TimerBinding : public QObject {
 public:
  explicit TimerBinding(Timer& timer);
  ~TimerBinding() override;

 private:
  void follow();

  Timer& timer_;
  QTimer clock_;
};

}  // namespace forms::qt

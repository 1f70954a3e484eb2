#include "forms/qt/timer_binding.h"

#include <QAbstractEventDispatcher>
#include <QTimerEvent>

namespace forms::qt {

namespace {
constexpr std::chrono::milliseconds kGrain{1};
}  // namespace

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
    clock_.stop();
    planned_.reset();
    timer_.tick();
    follow();
  } else {
    QObject::timerEvent(event);
  }
}

// The clock is set again only when the plan moves by a millisecond or more
// (the clock's grain): an unchanged plan costs no timer registration.
void TimerBinding::follow() {
  const auto now = Timer::Clock::now();
  const auto next = timer_.nextTick(now);
  if (!next) {
    clock_.stop();
    planned_.reset();
    return;
  }
  if (clock_.isActive() && planned_ && std::chrono::abs(*next - *planned_) < kGrain) return;
  planned_ = next;
  // Rounded up: the clock never fires before the tick has its work.
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - now);
  clock_.start(static_cast<int>(wait.count()), Qt::PreciseTimer, this);
}

}  // namespace forms::qt

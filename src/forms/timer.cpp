#include "forms/timer.h"

#include <algorithm>

#include "forms/dispatch.h"

namespace forms {

std::optional<Timer::Clock::time_point> Timer::nextTick(Clock::time_point now) {
  std::optional<int> work = enabled_ ? (due ? due() : std::optional<int>(0)) : std::nullopt;
  if (!work) {
    since_.reset();
    return std::nullopt;
  }
  if (!since_) since_ = now;
  const auto earliest = *since_ + std::chrono::milliseconds(interval_);
  return std::max(earliest, now + std::chrono::milliseconds(std::max(*work, 0)));
}

void Timer::tick() {
  if (!enabled_) return;
  since_ = Clock::now();  // before the handler: a box it opens runs the loop meanwhile
  dispatch(OnTimer);
}

}  // namespace forms

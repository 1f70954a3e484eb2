#pragma once

#include <chrono>
#include <functional>
#include <optional>

namespace forms {

// A repeating timer whose ticks come only when they have something to do.
// The platform adapter binds it to its event loop: each time the loop is
// about to wait it asks nextTick when to wake, and calls tick() then. `due`
// says how long until a tick would have work (none: the timer sleeps); the
// interval is the shortest time between two ticks, and between a start (the
// timer enabled, or given work again) and the first tick after it.
class Timer {
 public:
  using Clock = std::chrono::steady_clock;

  explicit Timer(int intervalMs, bool enabled = true) : interval_(intervalMs), enabled_(enabled) {}

  int interval() const { return interval_; }
  bool enabled() const { return enabled_; }
  bool running() const { return enabled_ && (!due || due().has_value()); }
  void setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (onStateChanged) onStateChanged();
  }

  std::function<void()> OnTimer;
  // Milliseconds until a tick would have something to do (0 or less: now),
  // none when it would have nothing; unset: every interval. Never throws.
  std::function<std::optional<int>()> due;
  std::function<void()> onStateChanged;  // for the adapter: restart or stop its clock

  // When the next tick should come, seen at `now`; none while the timer is
  // not running. A timer that was not running counts its interval from now.
  std::optional<Clock::time_point> nextTick(Clock::time_point now);
  void tick();  // runs OnTimer through the dispatch point

 private:
  int interval_;
  bool enabled_;
  std::optional<Clock::time_point> since_;  // the last tick or start, while running
};

}  // namespace forms

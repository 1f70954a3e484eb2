#pragma once

#include <functional>

namespace forms {

// A repeating timer. The platform adapter binds it to its event loop and
// calls tick() at every interval while the timer is running: enabled, and
// needed. The adapter asks `needed` each time its event loop is about to
// wait, so a timer with nothing to do lets the program sleep, and one that
// has work again starts a full interval after the event that gave it.
class Timer {
 public:
  explicit Timer(int intervalMs, bool enabled = true) : interval_(intervalMs), enabled_(enabled) {}

  int interval() const { return interval_; }
  bool enabled() const { return enabled_; }
  bool running() const { return enabled_ && (!needed || needed()); }
  void setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (onStateChanged) onStateChanged();
  }

  std::function<void()> OnTimer;
  std::function<bool()> needed;          // whether a tick would have anything to do; never throws
  std::function<void()> onStateChanged;  // for the adapter: restart or stop its clock

  void tick();  // runs OnTimer through the dispatch point

 private:
  int interval_;
  bool enabled_;
};

}  // namespace forms

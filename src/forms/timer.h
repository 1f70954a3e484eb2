#pragma once

#include <functional>

namespace forms {

// A repeating timer. The platform adapter binds it to its event loop and
// calls tick() at every interval while the timer is enabled.
class Timer {
 public:
  explicit Timer(int intervalMs, bool enabled = true) : interval_(intervalMs), enabled_(enabled) {}

  int interval() const { return interval_; }
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (onStateChanged) onStateChanged();
  }

  std::function<void()> OnTimer;
  std::function<void()> onStateChanged;  // for the adapter: restart or stop its clock

  void tick();  // runs OnTimer through the dispatch point

 private:
  int interval_;
  bool enabled_;
};

}  // namespace forms

#pragma once

#include <cstdint>

#include "forms/geometry.h"

namespace forms {

// Tells whether a press completes a double-click: the same button pressed a
// second time within the double-click time and a few pixels of the first
// press. A third press starts over, so it is a single press again.
class DoubleClickDetector {
 public:
  DoubleClickDetector(int64_t intervalMs, int slopPixels)
      : intervalMs_(intervalMs), slop_(slopPixels) {}

  // The window system has itself reported a press as the second of a
  // double-click: the next press starts over.
  void doubleReported() { armed_ = false; }

  bool press(MouseButton button, int screenX, int screenY, int64_t timeMs) {
    bool isDouble = armed_ && button == button_ && timeMs - timeMs_ <= intervalMs_ &&
                    near(screenX, x_) && near(screenY, y_);
    armed_ = !isDouble;
    button_ = button;
    x_ = screenX;
    y_ = screenY;
    timeMs_ = timeMs;
    return isDouble;
  }

 private:
  bool near(int a, int b) const { return a - b <= slop_ && b - a <= slop_; }

  int64_t intervalMs_;
  int slop_;
  bool armed_ = false;
  MouseButton button_ = MouseButton::Left;
  int x_ = 0;
  int y_ = 0;
  int64_t timeMs_ = 0;
};

}  // namespace forms

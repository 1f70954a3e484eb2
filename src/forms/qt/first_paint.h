#pragma once

#include <functional>

class QWidget;

namespace forms::qt {

// Runs `then` once, just after `window` is first painted: the place for the
// start-up work that the window's first picture does not need. The function
// is queued behind the paint, so the picture goes to the screen first.
void afterFirstPaint(QWidget& window, std::function<void()> then);

}  // namespace forms::qt

#pragma once

#include <future>

namespace forms::qt {

// Starts reading the system's font configuration (fontconfig's files and
// caches, the dearest part of the first text drawn) on a thread of its own,
// so that it runs beside Qt's own start instead of inside the window's first
// paint. Qt's font database finds it done, or finishes the same work itself;
// the result is the same either way. Keep the future until the program ends.
std::future<void> startFontSetUp();

}  // namespace forms::qt

#include "forms/qt/font_setup.h"

#include <fontconfig/fontconfig.h>

namespace forms::qt {

// fontconfig makes its configuration once per process and is safe to call
// from any thread; the second caller gets the first one's.
std::future<void> startFontSetUp() {
  return std::async(std::launch::async, [] { FcInit(); });
}

}  // namespace forms::qt

#include "forms/qt/window_activation.h"

#include <qpa/qplatformnativeinterface.h>
#include <QGuiApplication>
#include <QScreen>

#include <cstdint>
#include <cstdlib>

namespace forms::qt {
namespace {

// Qt's xcb plugin serves these by name; another plugin answers null.
template <typename Function>
Function xcbFunction(const char* name) {
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  if (!native) return nullptr;
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(native->nativeResourceFunctionForIntegration(name)));
}

// The startup id's time becomes the program's last user time, so the window
// manager compares the activation's time with the launch, not with the
// player's last click (focus stealing prevention).
void useStartupId(const std::string& startupId) {
  if (auto setStartupId = xcbFunction<void (*)(const char*)>("setstartupid"))
    setStartupId(startupId.c_str());
  const uint32_t time = static_cast<uint32_t>(startupIdTime(startupId));
  QScreen* screen = QGuiApplication::primaryScreen();
  if (time == 0 || !screen) return;
  for (const char* name : {"setapptime", "setappusertime"}) {
    if (auto set = xcbFunction<void (*)(QScreen*, uint32_t)>(name)) set(screen, time);
  }
}

}  // namespace

unsigned long startupIdTime(const std::string& startupId) {
  const size_t at = startupId.rfind("_TIME");
  if (at == std::string::npos) return 0;
  const char* digits = startupId.c_str() + at + 5;
  char* end = nullptr;
  unsigned long time = std::strtoul(digits, &end, 10);
  return end != digits && *end == '\0' && time <= UINT32_MAX ? time : 0;
}

void raiseAndActivate(QWidget& window, const Activation& activation) {
  const QString platform = QGuiApplication::platformName();
  if (platform.startsWith("wayland") && !activation.token.empty()) {
    // Qt's xdg-shell takes the token from here at the activation and unsets
    // it; the variable is set and read on this thread alone.
    qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(activation.token));
  } else if (platform == "xcb" && !activation.startupId.empty()) {
    useStartupId(activation.startupId);
  }
  window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  window.show();
  window.raise();
  window.activateWindow();
}

}  // namespace forms::qt

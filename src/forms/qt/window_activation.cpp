#include "forms/qt/window_activation.h"

#include <qpa/qplatformnativeinterface.h>
#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QScreen>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace forms::qt {
namespace {

// Qt's xcb plugin serves these by name, for the whole program or for a
// screen; another plugin answers null.
template <typename Function>
Function xcbFunction(const char* name) {
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  if (!native) return nullptr;
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(native->nativeResourceFunctionForIntegration(name)));
}

template <typename Function>
Function xcbScreenFunction(const char* name) {
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  if (!native) return nullptr;
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(native->nativeResourceFunctionForScreen(name)));
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(strlen(name)), name),
      nullptr);
  xcb_atom_t found = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  free(reply);
  return found;
}

// The window names the launch it answers (_NET_STARTUP_ID), as a new
// window does, so the window manager ends the launch's feedback and weighs
// the launch's time when the window asks for the focus.
void markLaunch(QWidget& window, const std::string& startupId) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return;
  xcb_connection_t* connection = x11->connection();
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()),
                      atom(connection, "_NET_STARTUP_ID"), atom(connection, "UTF8_STRING"), 8,
                      static_cast<uint32_t>(startupId.size()), startupId.data());
  xcb_flush(connection);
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
    if (auto set = xcbScreenFunction<void (*)(QScreen*, uint32_t)>(name)) set(screen, time);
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
    markLaunch(window, activation.startupId);
    useStartupId(activation.startupId);
  }
  window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  window.show();
  window.raise();
  window.activateWindow();
}

}  // namespace forms::qt

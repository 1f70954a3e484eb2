#include "app/window_system.h"

#include <cstdlib>

namespace app {

// Under Wayland with XWayland beside it, X11 comes first: there the window
// opens where it was designed to and the instruction window at its own
// place, which no Wayland compositor lets a window ask for; Wayland follows
// for a session whose XWayland does not start. Without XWayland, Wayland
// is all there is.
std::string windowSystemFor(const Session& session) {
  if (!session.qtPlatform.empty()) return {};
  const bool wayland = !session.waylandDisplay.empty() || session.sessionType == "wayland";
  if (!wayland) return {};
  return session.xDisplay.empty() ? "wayland" : "xcb;wayland";
}

namespace {

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

Session currentSession() {
  return {variable("QT_QPA_PLATFORM"), variable("WAYLAND_DISPLAY"), variable("XDG_SESSION_TYPE"),
          variable("DISPLAY")};
}

}  // namespace app

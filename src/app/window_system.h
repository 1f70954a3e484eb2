// Which of Qt's window-system plugins the player runs on, chosen from the
// session it starts in, before Qt starts.
#pragma once

#include <string>

namespace app {

struct Session {
  std::string qtPlatform;      // QT_QPA_PLATFORM: what the user asks Qt for
  std::string waylandDisplay;  // WAYLAND_DISPLAY
  std::string sessionType;     // XDG_SESSION_TYPE
  std::string xDisplay;        // DISPLAY: an X server, XWayland under Wayland
};

// The value for QT_QPA_PLATFORM (plugins Qt tries in turn), or empty to
// leave Qt's own choice: the user's, or X11 where there is no Wayland.
std::string windowSystemFor(const Session& session);

// The session of this process, from its environment.
Session currentSession();

}  // namespace app

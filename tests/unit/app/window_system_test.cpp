// The window system the player asks Qt for, by the session it starts in.
#include "app/window_system.h"

#include <gtest/gtest.h>

namespace {

// The session's four fields are given in order; an empty expected string means no choice is made
// and Qt's own stands.
struct Case {
  const char* what;
  app::Session session;
  const char* expected;
};

// Per these cases, a non-empty first field always yields "", a Wayland session with the fourth
// field set yields "xcb;wayland", and Wayland otherwise yields "wayland".
const Case kCases[] = {
    {"X11 alone: Qt's own choice", {"", "", "x11", ":0"}, ""},
    {"no display at all: Qt's own choice", {"", "", "", ""}, ""},
    {"Wayland with XWayland", {"", "wayland-0", "wayland", ":0"}, "xcb;wayland"},
    {"Wayland without XWayland", {"", "wayland-0", "wayland", ""}, "wayland"},
    {"a Wayland socket in an unnamed session", {"", "wayland-1", "", ""}, "wayland"},
    {"a Wayland session whose socket is the default one", {"", "", "wayland", ""}, "wayland"},
    {"the user's wayland stands", {"wayland", "wayland-0", "wayland", ":0"}, ""},
    {"the user's xcb stands", {"xcb", "wayland-0", "wayland", ""}, ""},
};

TEST(WindowSystem, FollowsTheSessionAndLeavesTheUsersChoice) {
  // Each case's description is attached to its failure message.
  for (const Case& c : kCases) EXPECT_EQ(app::windowSystemFor(c.session), c.expected) << c.what;
}

}  // namespace

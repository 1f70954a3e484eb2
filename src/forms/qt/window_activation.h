// Raising the main window for another start of the program or a remote:
// desktops let a running program take the focus only with what the
// launcher gave the start that asked (an xdg-activation token on Wayland,
// a startup notification id on X11), so that data is handed to Qt's window
// system plugin just before the window asks to be activated.
#pragma once

#include <QWidget>

#include "forms/platform.h"

namespace forms::qt {

void raiseAndActivate(QWidget& window, const Activation& activation);

// The X server time a startup notification id carries ("..._TIME<n>"), 0 without one.
unsigned long startupIdTime(const std::string& startupId);

}  // namespace forms::qt

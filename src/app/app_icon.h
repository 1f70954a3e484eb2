// The program's icon on its windows: every size the desktop icon is drawn
// at, so a task list or a switcher picks a sharp one. It is set once, at the
// first of two moments: the first box or dialog (a box at start, such as the
// first start's missing playlist, shows before the main window does) or just
// after the main window's first paint, since decoding it is work the first
// picture need not wait for.
#pragma once

namespace app {

void setWindowIconOnce();

}  // namespace app

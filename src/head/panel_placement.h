// Where the main window stands while its playlist panel is open. A window
// opened near the bottom of the screen would put the panel, and its buttons,
// below the work area; it moves up as far as the expanded window needs, and
// back down when the panel closes, unless the user moved it meanwhile (then
// it stays where they put it).
#pragma once

#include <optional>

#include "forms/geometry.h"

class PanelPlacement {
 public:
  // The top for a window at `top` that grows to `height` inside `area`: its
  // bottom inside the area, its top never above the area's.
  int expandedTop(int top, int height, const forms::Rect& area);
  // The top for the window at `top` as the panel closes.
  int collapsedTop(int top);

 private:
  struct Move {
    int from;
    int to;
  };
  std::optional<Move> raised_;  // the expand's own move, while the panel is open
};

/*
 * Raises a growing window into its work area and remembers that move, so the collapse can undo it.
 */
#include "head/panel_placement.h"

#include <algorithm>

int PanelPlacement::expandedTop(int top, int height, const forms::Rect& area) {
  raised_.reset();
  const int bottom = area.top + area.height;
  if (top + height <= bottom) return top;
  const int raised = std::max(area.top, bottom - height);
  if (raised >= top) return top;
  raised_ = Move{top, raised};
  return raised;
}

int PanelPlacement::collapsedTop(int top) {
  std::optional<Move> raised = raised_;
  raised_.reset();
  // The move is undone only when the window still stands where the raise put it.
  return raised && raised->to == top ? raised->from : top;
}

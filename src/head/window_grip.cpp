#include "head/head_form.h"

// Expanding and collapsing go by the window's height alone, never by the
// Playlist command's mark: the two can disagree (the mark is shared with
// Shuffle's group). The open panel stays inside the screen's work area.
void THeadForm::showlistExecute() {
  if (height() == kCollapsedHeight) {
    if (std::optional<forms::Rect> area = workArea())
      setTop(panelPlacement_.expandedTop(top(), kExpandedHeight, *area));
    setHeight(kExpandedHeight);
  } else if (height() == kExpandedHeight) {
    setHeight(kCollapsedHeight);
    setTop(panelPlacement_.collapsedTop(top()));
  }
}

// The anchors are stored before the button is looked at. Where the window
// system moves windows itself (it does not let a window place itself), the
// window follows the pointer there, and the form's place stays as it is.
void THeadForm::mooveMouseDown(forms::MouseButton button, int x, int y) {
  DragStartX = x;
  DragStartY = y;
  if (button == forms::MouseButton::Left) following_ = !startSystemMove();
}

// X and Y are relative to the grip's current place, which moves with the
// window, so the point first grabbed stays under the pointer.
void THeadForm::mooveMouseMove(int x, int y) {
  if (!following_) return;
  setLeft(left() + x - DragStartX);
  setTop(top() + y - DragStartY);
}

void THeadForm::mooveMouseUp(forms::MouseButton button, int, int) {
  if (button == forms::MouseButton::Left) following_ = false;
}

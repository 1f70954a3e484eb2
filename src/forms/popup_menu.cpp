/*
 * Works out which of a popup menu's items are shown and runs a chosen item through the dispatch
 * point. Stray separators are dropped; for example, the items sep, A, sep, sep, B give A, sep, B.
 */
#include "forms/popup_menu.h"

#include "forms/dispatch.h"

namespace forms {

std::vector<const MenuItem*> PopupMenu::shownItems() const {
  std::vector<const MenuItem*> shown;
  for (const MenuItem& item : items) {
    if (item.separator && (shown.empty() || shown.back()->separator)) continue;
    shown.push_back(&item);
  }
  if (!shown.empty() && shown.back()->separator) shown.pop_back();
  return shown;
}

void PopupMenu::choose(const MenuItem& item) {
  if (item.separator) return;
  if (item.action) {
    // A linked command takes precedence over the item's own OnClick handler.
    dispatch([&] { item.action->execute(); });
  } else {
    dispatch(item.OnClick);
  }
}

}  // namespace forms

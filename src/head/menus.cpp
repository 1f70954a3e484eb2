/*
 * Fills the head window's three popup menus with entries bound to the form's actions, entries with
 * their own caption and click handler, and separators. popupAt shows a menu relative to where the
 * window stands now.
 */
#include "head/head_form.h"

namespace {

// Only the action's address is kept, so the action must outlive the menu item that points to it.
forms::MenuItem item(std::string name, forms::Action& action) {
  forms::MenuItem item;
  item.name = std::move(name);
  item.action = &action;
  return item;
}

forms::MenuItem item(std::string name, std::string caption, std::function<void()> onClick) {
  forms::MenuItem item;
  item.name = std::move(name);
  item.caption = std::move(caption);
  item.OnClick = std::move(onClick);
  return item;
}

forms::MenuItem separator() {
  forms::MenuItem item;
  item.separator = true;
  return item;
}

}  // namespace

void THeadForm::defineMenus() {
  popmnu.name = "popmnu";
  popmnu.leftButtonOnly = true;
  // The Exit handler captures the form, so it must not run once the form is gone. popmnu answers
  // only the left button.
  popmnu.items = {item("Playlist1", showlist),
                  separator(),
                  item("Load", additems),
                  item("Delete", deleteitem),
                  separator(),
                  item("LoadPlayList", loadlist),
                  item("SavePlayList", savelist),
                  item("newpl", newlist),
                  separator(),
                  item("Exit", "Exit", [this] { close(); })};

  optmnu.name = "optmnu";
  optmnu.items = {item("Pl", Play),
                  item("Pa", Pause),
                  item("St", Stop),
                  separator(),
                  item("Nx", next),
                  item("Pr", prev),
                  separator(),
                  item("Rep", repeatone),
                  item("RepeatAll1", repeatall),
                  item("Shuffle1", Rand),
                  item("N8", numberslist),
                  separator()};

  aboutmnu.name = "aboutmnu";
  aboutmnu.showIcons = false;
  aboutmnu.items = {item("instbut", "Instruction", [this] { instruction_.ShowModal(); }),
                    separator(),
                    item("Abbut", "About", [this] { platform_.showMessage(aboutText()); })};
}

// Menus open two pixels below the window's top, at a fixed offset from its left.
void THeadForm::popupAt(const forms::PopupMenu& popup, int offsetX) {
  // With offsetX 40 and the window at left 100, top 300, the menu opens at 140, 302.
  platform_.popup(popup, left() + offsetX, top() + 2);
}

#pragma once

#include <functional>
#include <string>
#include <vector>

#include "forms/action.h"
#include "forms/geometry.h"

namespace forms {

// An item runs its command (as a menu runs it) or, without one, its own handler.
struct MenuItem {
  std::string name;
  std::string caption;  // used when no command is linked
  Action* action = nullptr;
  bool separator = false;
  std::function<void()> OnClick;

  const std::string& text() const { return action ? action->caption() : caption; }
  bool checkable() const { return action && action->toggle(); }
  bool checked() const { return action && action->checked(); }
  int imageIndex() const { return action ? action->imageIndex() : -1; }
};

class PopupMenu {
 public:
  std::string name;
  std::vector<MenuItem> items;
  bool showIcons = true;
  bool leftButtonOnly = false;  // otherwise the left or the right button chooses

  // Whether releasing this button over an item chooses it; the middle button
  // never does.
  bool choosesWith(MouseButton button) const {
    return button == MouseButton::Left || (button == MouseButton::Right && !leftButtonOnly);
  }

  // The items as shown: a separator at the start or the end, or right after
  // another separator, is left out.
  std::vector<const MenuItem*> shownItems() const;

  // Runs a chosen item; called after the menu has closed.
  static void choose(const MenuItem& item);
};

}  // namespace forms

// Commands and the toggle exclusion rule.
//
// A toggle command carries a check state. Whenever a check state changes, by
// whatever route, and the new state is checked with a group above 0, every
// other command of the list in that group is unchecked, in list order. Only
// the marks change: no other command's handler runs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace forms {

class ActionList;

struct ActionDefinition {
  std::string name;
  std::string category;
  std::string caption;
  bool toggle = false;
  bool checked = false;
  int group = 0;
  int imageIndex = -1;
};

class Action {
 public:
  Action(ActionList& list, ActionDefinition definition);

  const std::string& name() const { return def_.name; }
  const std::string& category() const { return def_.category; }
  const std::string& caption() const { return def_.caption; }
  bool toggle() const { return def_.toggle; }
  int group() const { return def_.group; }
  int imageIndex() const { return def_.imageIndex; }

  bool checked() const { return checked_; }
  void setChecked(bool checked);

  // As a menu item runs it: a toggle flips its mark first, then the handler runs.
  void execute();

  std::function<void()> OnExecute;

 private:
  ActionList& list_;
  ActionDefinition def_;
  bool checked_;
};

class ActionList {
 public:
  Action& add(ActionDefinition definition);
  const std::vector<std::unique_ptr<Action>>& actions() const { return actions_; }

 private:
  friend class Action;
  void exclude(const Action& checked);

  std::vector<std::unique_ptr<Action>> actions_;
};

}  // namespace forms

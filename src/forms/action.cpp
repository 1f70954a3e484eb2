/*
 * Stores each action behind a unique_ptr in its list, so references returned by add stay valid as
 * the list grows; checking a grouped action has the list uncheck its peers.
 */
#include "forms/action.h"

namespace forms {

Action::Action(ActionList& list, ActionDefinition definition)
    : list_(list), def_(std::move(definition)), checked_(def_.checked) {}

void Action::setChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  if (checked_ && def_.group > 0) list_.exclude(*this);
}

void Action::execute() {
  if (def_.toggle) setChecked(!checked_);
  if (OnExecute) OnExecute();
}

Action& ActionList::add(ActionDefinition definition) {
  actions_.push_back(std::make_unique<Action>(*this, std::move(definition)));
  return *actions_.back();
}

void ActionList::exclude(const Action& checked) {
  for (const auto& other : actions_) {
    // Unchecking never calls exclude again, so the sweep cannot recurse.
    if (other.get() != &checked && other->group() == checked.group()) other->setChecked(false);
  }
}

}  // namespace forms

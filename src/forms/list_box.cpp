/*
 * Keeps a line count and a selected index, fetches text from the source callback, and reports
 * every change to the host when there is one.
 */
#include "forms/list_box.h"

#include <stdexcept>

#include "forms/form.h"

namespace forms {

std::string ListBox::line(int index) const {
  if (index < 0 || index >= count_ || !source_) {
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  }
  return source_(index);
}

void ListBox::resetLines(int count) {
  count_ = count < 0 ? 0 : count;
  itemIndex_ = -1;
  if (FormHost* host = owner().host()) host->linesReset(*this);
}

void ListBox::deleteLine(int index) {
  if (index < 0 || index >= count_) return;
  --count_;
  if (itemIndex_ == index) {
    itemIndex_ = -1;
  } else if (itemIndex_ > index) {
    --itemIndex_;
  }
  if (FormHost* host = owner().host()) host->lineRemoved(*this, index);
}

void ListBox::setItemIndex(int index) {
  itemIndex_ = (index >= 0 && index < count_) ? index : -1;
  if (FormHost* host = owner().host()) host->selectionChanged(*this);
}

}  // namespace forms

// A single-choice list box whose lines are virtual: it holds only how many
// lines it has and asks its owner for a line's text when it is shown or read,
// so a million-line playlist costs no string per line. The owner keeps the
// source and the count in step (the engine does, after every operation).
#pragma once

#include <functional>
#include <string>

#include "forms/control.h"

namespace forms {

class ListBox : public Control {
 public:
  using LineSource = std::function<std::string(int index)>;

  ListBox(Form& owner, std::string name, Rect bounds)
      : Control(owner, Kind::ListBox, name, bounds) {
    cursor = Cursor::Default;
  }

  void setLineSource(LineSource source) { source_ = std::move(source); }

  int count() const { return count_; }
  std::string line(int index) const;  // throws std::out_of_range for an index it does not hold

  // Removes every line (and the selection, scrolling back to the top), then
  // holds `count` lines taken from the source.
  void resetLines(int count);
  void clear() { resetLines(0); }
  void deleteLine(int index);

  // The selected line, -1 for none. Selecting an index the box does not hold
  // leaves it with no selection.
  int itemIndex() const { return itemIndex_; }
  void setItemIndex(int index);
  // The view reports the user's own choice of line (keys, clicks) here.
  void userSelected(int index) { itemIndex_ = (index >= 0 && index < count_) ? index : -1; }

  Font font{"Liberation Sans", 11, false};
  uint32_t color = kTeal;
  uint32_t background = kMoneyGreen;
  int lineHeight = 13;

 private:
  LineSource source_;
  int count_ = 0;
  int itemIndex_ = -1;
};

}  // namespace forms

// The playlist and its list box. The list box holds only a line count and
// reads line i through LineText(i), so after every operation here its count
// is the number of entries and redrawing costs no string per line.
#include <stdexcept>

#include "advplayer/line_text.h"
#include "advplayer/orvane.h"

std::string Orvane::LineText(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= Paths_.size()) {
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  }
  return playlistLineText(Paths_[static_cast<size_t>(index)], index, ShowNumbers);
}

void Orvane::AddFiles(const PathList& files) {
  Paths_.append(files);
  RefreshList();
}

void Orvane::AddFiles(PathList&& files) {
  Paths_.append(std::move(files));
  RefreshList();
}

void Orvane::AddFiles(const std::vector<std::string>& files) {
  AddFiles(PathList::fromStrings(files));
}

void Orvane::InsertFiles(size_t before, const PathList& files) {
  if (before >= Paths_.size()) return AddFiles(files);
  const int shift = static_cast<int>(files.size());
  Paths_.insert(before, files);
  if (CurrentIndex >= static_cast<int32_t>(before)) CurrentIndex += shift;
  int selected = list_.itemIndex();
  list_.resetLines(static_cast<int>(Paths_.size()));
  list_.setItemIndex(selected >= static_cast<int>(before) ? selected + shift : selected);
  Changed();
}

void Orvane::RefreshList() {
  ResetLines();
  Changed();
}

void Orvane::ResetLines() {
  int selected = list_.itemIndex();
  list_.resetLines(static_cast<int>(Paths_.size()));
  list_.setItemIndex(selected);
}

void Orvane::Changed() {
  if (OnChange) OnChange();
}

void Orvane::ClearPlaylist() {
  Paths_.clear();
  list_.clear();
  Changed();
}

void Orvane::DeleteSelected() {
  int removed = list_.itemIndex();
  if (removed == -1) return;
  Paths_.erase(static_cast<size_t>(removed));
  if (ShowNumbers) {
    ResetLines();  // the numbers after the removed line shift down
  } else {
    list_.deleteLine(removed);
  }
  bool wasLast = static_cast<size_t>(removed) == Paths_.size();
  list_.setItemIndex(wasLast ? removed - 1 : removed);
  Changed();
}

void Orvane::SetShowNumbers(bool show) {
  ShowNumbers = show;
  RefreshList();
}

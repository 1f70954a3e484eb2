// The playlist's paths, packed: every entry's bytes stand one after another
// in one buffer, with the end offset of each entry beside it. A million paths
// thus cost their bytes plus eight bytes each, and loading a playlist file
// is one pass over its bytes.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class PathList {
 public:
  PathList() = default;
  PathList(std::initializer_list<std::string_view> paths);
  static PathList fromStrings(const std::vector<std::string>& paths);
  // Takes packed storage over as it stands: `ends` holds each entry's end
  // offset in `bytes`, ascending; bytes past the last end are dropped.
  static PathList adopt(std::string bytes, std::vector<size_t> ends);

  size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::string_view operator[](size_t index) const;

  void push_back(std::string_view path);
  void append(const PathList& other);
  void append(PathList&& other);  // takes the storage over when this list is empty
  void insert(size_t index, const PathList& other);  // before entry `index`; past the end appends
  void erase(size_t index);
  void clear();
  void reserve(size_t entries, size_t bytes);

  // Rewrites every entry where it stands: `rewrite` gets the entry and the
  // place its new text goes (never past the entry's own first byte), writes
  // it there and returns its length, never more than the entry's, or
  // `kDropEntry` to drop the entry. One pass, no copy of the list.
  static constexpr size_t kDropEntry = static_cast<size_t>(-1);
  using Rewrite = std::function<size_t(std::string_view entry, char* out)>;
  void rewriteEach(const Rewrite& rewrite);

  size_t byteSize() const { return bytes_.size(); }  // the paths' bytes, without overhead
  size_t heldBytes() const {                         // the memory the list holds, slack included
    return bytes_.capacity() + ends_.capacity() * sizeof(size_t);
  }

 private:
  size_t begin(size_t index) const { return index == 0 ? 0 : ends_[index - 1]; }

  std::string bytes_;
  std::vector<size_t> ends_;
};

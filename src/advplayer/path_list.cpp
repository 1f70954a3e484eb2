/*
 * Keeps paths packed in one byte buffer with a vector of end offsets; entry i runs from the
 * previous end (0 for the first) to ends_[i]. Every change keeps the offsets ascending, with the
 * last one equal to the buffer's length. append shifts the other list's offsets by the old length,
 * insert and erase shift the later ones, and rewriteEach compacts entries toward the front.
 */
#include "advplayer/path_list.h"

#include <algorithm>
#include <utility>

PathList::PathList(std::initializer_list<std::string_view> paths) {
  for (std::string_view path : paths) push_back(path);
}

PathList PathList::fromStrings(const std::vector<std::string>& paths) {
  size_t bytes = 0;
  for (const std::string& path : paths) bytes += path.size();
  PathList list;
  list.reserve(paths.size(), bytes);
  for (const std::string& path : paths) list.push_back(path);
  return list;
}

PathList PathList::adopt(std::string bytes, std::vector<size_t> ends) {
  // Trimming to the last end keeps the buffer's length equal to it, which append and insert rely
  // on when they shift offsets.
  bytes.resize(ends.empty() ? 0 : ends.back());
  PathList list;
  list.bytes_ = std::move(bytes);
  list.ends_ = std::move(ends);
  return list;
}

std::string_view PathList::operator[](size_t index) const {
  size_t from = begin(index);
  return std::string_view(bytes_).substr(from, ends_[index] - from);
}

void PathList::push_back(std::string_view path) {
  bytes_.append(path);
  ends_.push_back(bytes_.size());
}

void PathList::append(const PathList& other) {
  // Appending a list to itself would read from storage that grows under it, so a copy is appended
  // instead.
  if (&other == this) {
    PathList copy = other;
    append(copy);
    return;
  }
  // Grow geometrically, so that many small appends stay linear, but exactly
  // when the list was empty: a loaded playlist then holds no slack.
  auto grow = [](size_t capacity, size_t needed) {
    return capacity == 0 ? needed : std::max(needed, 2 * capacity);
  };
  if (bytes_.size() + other.bytes_.size() > bytes_.capacity()) {
    bytes_.reserve(grow(bytes_.capacity(), bytes_.size() + other.bytes_.size()));
  }
  if (ends_.size() + other.ends_.size() > ends_.capacity()) {
    ends_.reserve(grow(ends_.capacity(), ends_.size() + other.ends_.size()));
  }
  size_t shift = bytes_.size();
  bytes_.append(other.bytes_);
  // Offsets in `other` count from its own start; adding the old length maps them into this buffer.
  for (size_t end : other.ends_) ends_.push_back(end + shift);
}

void PathList::append(PathList&& other) {
  if (empty()) {
    std::swap(bytes_, other.bytes_);
    std::swap(ends_, other.ends_);
  } else {
    append(other);
  }
}

void PathList::insert(size_t index, const PathList& other) {
  if (index >= size()) return append(other);
  if (&other == this) {
    PathList copy = other;
    return insert(index, copy);
  }
  const size_t at = begin(index);
  const size_t added = other.bytes_.size();
  bytes_.insert(at, other.bytes_);
  ends_.insert(ends_.begin() + static_cast<std::ptrdiff_t>(index), other.ends_.begin(),
               other.ends_.end());
  const size_t last = index + other.size();
  // Inserted offsets move by the insertion's byte position, and later ones by the bytes inserted:
  // inserting "x" before entry 1 of "ab","cd" turns ends 2,4 into 2,3,5.
  for (size_t i = index; i < last; ++i) ends_[i] += at;
  for (size_t i = last; i < ends_.size(); ++i) ends_[i] += added;
}

void PathList::erase(size_t index) {
  size_t from = begin(index);
  size_t length = ends_[index] - from;
  bytes_.erase(from, length);
  ends_.erase(ends_.begin() + static_cast<std::ptrdiff_t>(index));
  // Every later offset drops by the erased entry's length.
  for (size_t i = index; i < ends_.size(); ++i) ends_[i] -= length;
}

void PathList::clear() {
  // A cleared playlist gives its memory back: it may have held a million paths.
  std::string().swap(bytes_);
  std::vector<size_t>().swap(ends_);
}

void PathList::reserve(size_t entries, size_t bytes) {
  ends_.reserve(entries);
  bytes_.reserve(bytes);
}

void PathList::rewriteEach(const Rewrite& rewrite) {
  size_t written = 0, from = 0, kept = 0;
  for (size_t i = 0; i < ends_.size(); ++i) {
    std::string_view entry(bytes_.data() + from, ends_[i] - from);
    from = ends_[i];
    // The output starts at or before the entry's first byte and is no longer than the entry, so it
    // overwrites only bytes already read, never a later entry.
    size_t length = rewrite(entry, bytes_.data() + written);
    if (length == kDropEntry) continue;
    written += length;
    ends_[kept++] = written;
  }
  ends_.resize(kept);
  bytes_.resize(written);
  // Lines dropped in large numbers (the comments of another player's
  // playlist) leave slack the list need not hold for its life.
  if (bytes_.capacity() - bytes_.size() > bytes_.size() / 4) bytes_.shrink_to_fit();
  if (ends_.capacity() - ends_.size() > ends_.size() / 4) ends_.shrink_to_fit();
}

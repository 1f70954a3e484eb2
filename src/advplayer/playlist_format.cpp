#include "advplayer/playlist_format.h"

#include <cstring>
#include <vector>

namespace {

// Calls `line(start, end)` for every line of the text, in order.
template <typename LineHandler>
void forEachLine(const char* p, const char* end, LineHandler line) {
  while (p != end) {
    const char* start = p;
    while (p != end && *p != '\r' && *p != '\n') ++p;
    line(start, p);
    if (p != end && *p == '\r') ++p;
    if (p != end && *p == '\n') ++p;
  }
}

}  // namespace

PathList parsePlaylistText(std::string text) {
  if (const void* zero = std::memchr(text.data(), 0, text.size())) {
    text.resize(static_cast<const char*>(zero) - text.data());
  }
  const char* begin = text.data();
  const char* end = begin + text.size();
  size_t count = 0;
  forEachLine(begin, end, [&](const char*, const char*) { ++count; });

  // Each line moves left over the line breaks before it; the write position
  // never passes the read position, so the text is squeezed in place.
  std::vector<size_t> ends;
  ends.reserve(count);
  char* out = text.data();
  forEachLine(begin, end, [&](const char* start, const char* stop) {
    size_t length = static_cast<size_t>(stop - start);
    if (out != start) std::memmove(out, start, length);
    out += length;
    ends.push_back(static_cast<size_t>(out - text.data()));
  });
  return PathList::adopt(std::move(text), std::move(ends));
}

bool writePlaylistText(const PathList& paths, const std::function<bool(std::string_view)>& write) {
  constexpr size_t kPiece = 1 << 20;
  std::string piece;
  piece.reserve(kPiece);
  for (size_t i = 0; i < paths.size(); ++i) {
    if (piece.size() + paths[i].size() + 2 > kPiece && !piece.empty()) {
      if (!write(piece)) return false;
      piece.clear();
    }
    piece += paths[i];
    piece += "\r\n";
  }
  return piece.empty() || write(piece);
}

#include "advplayer/playlist_format.h"

#include <cstring>

PathList parsePlaylistText(std::string_view bytes) {
  if (const void* zero = std::memchr(bytes.data(), 0, bytes.size())) {
    bytes = bytes.substr(0, static_cast<const char*>(zero) - bytes.data());
  }
  PathList entries;
  entries.reserve(0, bytes.size());
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  while (p != end) {
    const char* start = p;
    while (p != end && *p != '\r' && *p != '\n') ++p;
    entries.push_back(std::string_view(start, p - start));
    if (p != end && *p == '\r') ++p;
    if (p != end && *p == '\n') ++p;
  }
  return entries;
}

std::string formatPlaylistText(const PathList& paths) {
  std::string text;
  text.reserve(paths.byteSize() + 2 * paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    text += paths[i];
    text += "\r\n";
  }
  return text;
}

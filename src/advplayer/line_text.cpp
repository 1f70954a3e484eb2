/*
 * Builds a playlist line's text from the path's last part, numbered from 1 when asked.
 */
#include "advplayer/line_text.h"

std::string_view fileNamePart(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string playlistLineText(std::string_view path, int index, bool numbered) {
  std::string_view name = fileNamePart(path);
  if (!numbered) return std::string(name);
  // The index is widened first, so index INT_MAX still gets its number without overflow.
  std::string text = std::to_string(static_cast<long long>(index) + 1);
  text += ". ";
  text += name;
  return text;
}

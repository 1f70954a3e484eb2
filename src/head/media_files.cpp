#include "head/media_files.h"

#include <cctype>
#include <initializer_list>

namespace media_files {
namespace {

bool endsWithCaseless(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  std::string_view tail = name.substr(name.size() - suffix.size());
  for (size_t i = 0; i < suffix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(tail[i])) !=
        std::tolower(static_cast<unsigned char>(suffix[i])))
      return false;
  }
  return true;
}

}  // namespace

bool isMedia(std::string_view name) {
  std::string_view patterns = kAddFilter.substr(kAddFilter.find('|') + 1);
  while (!patterns.empty()) {
    size_t semi = patterns.find(';');
    std::string_view pattern = patterns.substr(0, semi);  // "*.mp3"
    if (pattern.size() > 1 && endsWithCaseless(name, pattern.substr(1))) return true;
    if (semi == std::string_view::npos) break;
    patterns.remove_prefix(semi + 1);
  }
  return false;
}

bool isPlaylist(std::string_view name) {
  for (std::string_view extension : {".lst", ".m3u", ".m3u8", ".pls", ".xspf"}) {
    if (endsWithCaseless(name, extension)) return true;
  }
  return false;
}

}  // namespace media_files

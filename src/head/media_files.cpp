/*
 * Tells media by kMediaFormats, whose extensions and types are space-separated word lists walked
 * by anyWord. isMedia matches the text after a name's last dot, ignoring case. isListedType
 * matches a type exactly. mediaTypes gathers every type word in list order, repeats kept.
 */
#include "head/media_files.h"

#include "advplayer/caseless.h"
#include "head/media_format_list.h"

namespace media_files {
namespace {

// Calls `each` with every word of a space-separated list until it says true.
template <typename Each>
bool anyWord(std::string_view words, Each each) {
  while (!words.empty()) {
    size_t space = words.find(' ');
    if (each(words.substr(0, space))) return true;
    if (space == std::string_view::npos) break;
    words.remove_prefix(space + 1);
  }
  return false;
}

}  // namespace

bool isMedia(std::string_view name) {
  // Only the last dot counts: "a.tar.mp3" is matched by "mp3", and a name without a dot is never
  // media.
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string_view extension = name.substr(dot + 1);
  for (const MediaFormat& format : kMediaFormats) {
    if (anyWord(format.extensions, [extension](std::string_view listed) {
          return caseless::equal(extension, listed);
        }))
      return true;
  }
  return false;
}

std::vector<std::string> mediaTypes() {
  std::vector<std::string> types;
  for (const MediaFormat& format : kMediaFormats) {
    anyWord(format.types, [&types](std::string_view type) {
      types.emplace_back(type);
      // Returning false keeps anyWord walking, so every word of every format is collected.
      return false;
    });
  }
  return types;
}

bool isListedType(std::string_view type) {
  for (const MediaFormat& format : kMediaFormats) {
    if (anyWord(format.types, [type](std::string_view listed) { return listed == type; }))
      return true;
  }
  return false;
}

}  // namespace media_files

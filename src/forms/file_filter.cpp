/*
 * Splits the filter at its first '|', then walks the ';'-separated patterns, skipping empty ones,
 * and wraps every ASCII letter in a two-case bracket class.
 */
#include "forms/file_filter.h"

#include <cctype>

namespace forms {
namespace {

std::string anyCase(std::string_view pattern) {
  std::string out;
  for (char c : pattern) {
    unsigned char u = static_cast<unsigned char>(c);
    // The u < 0x80 test leaves bytes above ASCII, such as parts of UTF-8 characters, as they are.
    if (std::isalpha(u) && u < 0x80) {
      out += '[';
      out += static_cast<char>(std::tolower(u));
      out += static_cast<char>(std::toupper(u));
      out += ']';
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string toDialogFilter(std::string_view filter) {
  size_t bar = filter.find('|');
  if (bar == std::string_view::npos) return std::string(filter);
  std::string result(filter.substr(0, bar));
  result += " (";
  std::string_view patterns = filter.substr(bar + 1);
  bool first = true;
  // "Songs|*.mp3;;*.ogg" gives "Songs (*.[mM][pP]3 *.[oO][gG][gG])"; the empty middle pattern adds
  // no space.
  while (!patterns.empty()) {
    size_t semi = patterns.find(';');
    std::string_view one = patterns.substr(0, semi);
    if (!one.empty()) {
      if (!first) result += ' ';
      result += anyCase(one);
      first = false;
    }
    if (semi == std::string_view::npos) break;
    patterns.remove_prefix(semi + 1);
  }
  result += ')';
  return result;
}

}  // namespace forms

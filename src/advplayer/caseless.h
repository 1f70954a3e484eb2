// Names compared without the case of their ASCII letters, the one rule for
// URI schemes and hosts and for file name extensions. Other bytes compare as
// they are (no locale is asked), so the bytes of a UTF-8 name never fold.
#pragma once

#include <string_view>

namespace caseless {

constexpr char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

constexpr bool startsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equal(text.substr(0, prefix.size()), prefix);
}

constexpr bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && equal(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace caseless

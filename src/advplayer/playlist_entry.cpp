#include "advplayer/playlist_entry.h"

#include <cstring>

namespace {

bool isAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The scheme's length when `entry` starts "scheme://", else 0. A plain path
// may hold a colon ("Live: 1999.mp3"), but never a scheme followed by "//".
size_t schemeLength(std::string_view entry) {
  if (entry.empty() || !isAsciiLetter(entry[0])) return 0;
  size_t i = 1;
  while (i < entry.size() && (isAsciiLetter(entry[i]) || (entry[i] >= '0' && entry[i] <= '9') ||
                              entry[i] == '+' || entry[i] == '-' || entry[i] == '.')) {
    ++i;
  }
  return entry.substr(i, 3) == "://" ? i : 0;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
  }
  return true;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return (c | 0x20) - 'a' + 10;
  return -1;
}

// Decodes %XX escapes (a '%' not followed by two hex digits stays as it is).
size_t decodeEscapes(std::string_view text, char* out) {
  size_t length = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    int high = text[i] == '%' && i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
    int low = high >= 0 ? hexValue(text[i + 2]) : -1;
    if (low >= 0) {
      char byte = static_cast<char>(high * 16 + low);
      if (byte == '\0') return kRefused;
      out[length++] = byte;
      i += 2;
    } else {
      out[length++] = text[i];
    }
  }
  return length;
}

}  // namespace

size_t playlistEntryFileName(std::string_view entry, bool uriReference, char* out) {
  size_t scheme = schemeLength(entry);
  if (scheme == 0) {
    if (uriReference) return decodeEscapes(entry, out);
    if (out != entry.data()) std::memmove(out, entry.data(), entry.size());
    return entry.size();
  }
  if (!equalsIgnoringCase(entry.substr(0, scheme), "file")) return kRefused;
  std::string_view rest = entry.substr(scheme + 3);
  size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return kRefused;
  // Only this machine's files: no host, or "localhost".
  std::string_view host = rest.substr(0, slash);
  if (!host.empty() && !equalsIgnoringCase(host, "localhost")) return kRefused;
  return decodeEscapes(rest.substr(slash), out);
}

/*
 * Turns one playlist entry into a local file name, in place. URIs are told apart from plain names
 * by their scheme. File URIs are checked for host and drive, Windows drive and share paths are
 * refused, and names that hold or decode to CR, LF or 0 are refused before anything is written.
 * The output never outgrows its input, so `out` may be the entry's own bytes, and lexicallyNormal
 * collapses dot segments the same way.
 */
#include "advplayer/playlist_entry.h"

#include <cstring>

namespace {

bool isAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Setting bit 0x20 folds ASCII upper case to lower, so "FILE" matches "file".
    if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
  }
  return true;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return (c | 0x20) - 'a' + 10;
  return -1;
}

bool escapeAt(std::string_view text, size_t i) {
  // A '%' needs two characters after it, so "%4" at the end of the text is not an escape.
  return text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
         hexValue(text[i + 2]) >= 0;
}

// Whether decoding gives a CR, LF or 0: checked before anything is written,
// so a refused entry still reads as it was.
bool decodesToLineBreakOrZero(std::string_view text) {
  if (holdsLineBreakOrZero(text)) return true;
  for (size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at + 1)) {
    if (!escapeAt(text, at)) continue;
    // Only valid escapes count; "%zz" is left as text and decodes to itself.
    int byte = hexValue(text[at + 1]) * 16 + hexValue(text[at + 2]);
    if (byte == 0 || byte == '\r' || byte == '\n') return true;
  }
  return false;
}

// Decodes %XX escapes (a '%' not followed by two hex digits stays as it is).
size_t decodeEscapes(std::string_view text, char* out) {
  size_t length = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (escapeAt(text, i)) {
      // Each escape writes one byte for three read, so the output never overtakes the reading
      // position and `out` may be `text`'s own bytes.
      out[length++] = static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out[length++] = text[i];
    }
  }
  return length;
}

constexpr const char* kLineBreak = "holds a line break or a zero byte";

size_t refuse(const char** why, const char* reason) {
  *why = reason;
  return kRefused;
}

// The path of a file: URI in each of RFC 8089's forms: file:/p, file:///p,
// file://localhost/p. Another host is another computer's file.
size_t fileUriPath(std::string_view uri, char* out, const char** why) {
  std::string_view rest = uri.substr(5);
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    size_t slash = rest.find('/');
    std::string_view host = rest.substr(0, slash);
    if (!host.empty() && !equalsIgnoringCase(host, "localhost")) {
      return refuse(why, "a file of another computer");
    }
    if (slash == std::string_view::npos) return refuse(why, "not a file URI the player reads");
    rest.remove_prefix(slash);
  }
  if (rest.empty() || rest[0] != '/') return refuse(why, "not a file URI the player reads");
  // "file:///C:/Music/a.mp3": a Windows drive, written as a URI.
  if (rest.size() >= 3 && isAsciiLetter(rest[1]) && rest[2] == ':' &&
      (rest.size() == 3 || rest[3] == '/' || rest[3] == '\\')) {
    return refuse(why, "a Windows drive");
  }
  if (decodesToLineBreakOrZero(rest)) return refuse(why, kLineBreak);
  return decodeEscapes(rest, out);
}

}  // namespace

size_t uriSchemeLength(std::string_view entry) {
  if (entry.empty() || !isAsciiLetter(entry[0])) return 0;
  size_t i = 1;
  while (i < entry.size() && (isAsciiLetter(entry[i]) || (entry[i] >= '0' && entry[i] <= '9') ||
                              entry[i] == '+' || entry[i] == '-' || entry[i] == '.')) {
    ++i;
  }
  if (i >= entry.size() || entry[i] != ':') return 0;
  bool file = equalsIgnoringCase(entry.substr(0, i), "file");
  return file || entry.substr(i + 1, 2) == "//" ? i : 0;
}

WindowsRoot windowsRootOf(std::string_view entry) {
  if (entry.substr(0, 2) == "\\\\") return WindowsRoot::OtherComputer;
  // This test runs after the "\\" check, because a single backslash would also match a share path.
  if (!entry.empty() && entry[0] == '\\') return WindowsRoot::Drive;  // the current drive's root
  bool drive = entry.size() >= 3 && isAsciiLetter(entry[0]) && entry[1] == ':' &&
               (entry[2] == '\\' || entry[2] == '/');
  return drive ? WindowsRoot::Drive : WindowsRoot::None;
}

bool holdsLineBreakOrZero(std::string_view name) {
  // The explicit length of 3 keeps the 0 byte in the set; a plain literal would end at it.
  return name.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

size_t playlistEntryFileName(std::string_view entry, bool uriReference, char* out,
                             const char** why) {
  if (size_t scheme = uriSchemeLength(entry)) {
    if (scheme != 4) return refuse(why, "not a local file");
    return fileUriPath(entry, out, why);
  }
  switch (windowsRootOf(entry)) {
    case WindowsRoot::Drive:
      return refuse(why, "a Windows drive");
    case WindowsRoot::OtherComputer:
      return refuse(why, "a file of another computer");
    case WindowsRoot::None:
      break;
  }
  // A URI reference is checked as it will decode; a plain name is checked as it stands, where
  // "%0A" is just text.
  if (uriReference ? decodesToLineBreakOrZero(entry) : holdsLineBreakOrZero(entry)) {
    return refuse(why, kLineBreak);
  }
  size_t length = entry.size();
  if (uriReference) {
    length = decodeEscapes(entry, out);
  } else if (out != entry.data()) {
    std::memmove(out, entry.data(), entry.size());
  }
  // Backslashes become '/' only in names that do not start with '/': "Music\a.mp3" becomes
  // "Music/a.mp3".
  if (length > 0 && out[0] != '/') {
    for (size_t i = 0; i < length; ++i) {
      if (out[i] == '\\') out[i] = '/';
    }
  }
  return length;
}

size_t lexicallyNormal(std::string_view path, char* out) {
  if (path.empty() || path[0] != '/') {
    if (out != path.data()) std::memmove(out, path.data(), path.size());
    return path.size();
  }
  // Written text never overtakes the text still to be read, so `out` may be `path`.
  const char* in = path.data();
  const size_t n = path.size();
  // `written` starts at 1 for the root '/', which ".." never removes, so "/.." stays "/".
  size_t written = 1;
  out[0] = '/';
  for (size_t i = 1; i < n;) {
    size_t end = i;
    while (end < n && in[end] != '/') ++end;
    std::string_view segment(in + i, end - i);
    if (segment == "..") {
      if (written > 1) {
        --written;
        while (out[written - 1] != '/') --written;
      }
    } else if (!segment.empty() && segment != ".") {
      std::memmove(out + written, segment.data(), segment.size());
      written += segment.size();
      // A '/' follows a segment only when more text follows, so a trailing '/' is kept: "/a/b/"
      // stays "/a/b/".
      if (end < n) out[written++] = '/';
    }
    i = end + 1;
  }
  return written;
}

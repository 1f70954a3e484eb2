/*
 * Converts between file paths and file URIs. fileUriFor makes a path absolute and percent-encodes
 * every byte outside letters, digits, "-._~" and '/'. pathFromFileUri takes only local file URIs,
 * decodes their escapes, and refuses any byte that a playlist line cannot hold.
 */
#include "advplayer/file_uri.h"

#include <cctype>
#include <filesystem>

#include "advplayer/caseless.h"

namespace {

bool keptAsIs(unsigned char c) {
  return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string fileUriFor(std::string_view path) {
  std::string absolute(path);
  if (absolute.empty() || absolute.front() != '/') {
    std::error_code error;
    std::string folder = std::filesystem::current_path(error).native();
    // When current_path fails it yields an empty path, so the name simply gets a leading '/'.
    absolute = (folder == "/" ? "" : folder) + "/" + absolute;
  }
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (unsigned char c : absolute) {
    if (keptAsIs(c)) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      // The high half of the byte comes first, then the low half, so a space, 0x20, becomes "%20".
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

UriPath pathFromFileUri(std::string_view uri) {
  if (!caseless::startsWith(uri, "file:")) return {UriPath::NotAFile, {}};
  std::string_view rest = uri.substr(5);
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    size_t slash = rest.find('/');
    std::string_view host = rest.substr(0, slash);
    bool local = host.empty() || caseless::equal(host, "localhost");
    if (!local) return {UriPath::Malformed, {}};
    if (slash == std::string_view::npos) return {UriPath::Malformed, {}};
    rest.remove_prefix(slash);
  }
  if (rest.empty() || rest.front() != '/') return {UriPath::Malformed, {}};
  std::string path;
  for (size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (c == '?' || c == '#') return {UriPath::Malformed, {}};
    if (c == '%') {
      // An escape needs two characters after '%'; a short one or a non-hex digit leaves low
      // negative, and the URI is Malformed.
      int high = i + 2 < rest.size() ? hexValue(rest[i + 1]) : -1;
      int low = high >= 0 ? hexValue(rest[i + 2]) : -1;
      if (low < 0) return {UriPath::Malformed, {}};
      c = static_cast<char>(high * 16 + low);
      i += 2;
    }
    // This check comes after decoding, so "%0A" is refused just as a raw line feed would be.
    if (c == '\0' || c == '\n' || c == '\r') return {UriPath::Malformed, {}};
    path += c;
  }
  return {UriPath::None, path};
}

// File names and file:// URIs, both ways, for what the desktop hands the
// player (the media controls, arguments, drops). A URI becomes a file name
// here and only here: the playlist and the media device never see a URI.
#pragma once

#include <string>
#include <string_view>

// The file:// URI of a path (its bytes, percent-encoded; a relative path is
// taken from the working folder, as the media device takes it).
std::string fileUriFor(std::string_view path);

struct UriPath {
  enum Problem { None, NotAFile, Malformed } problem = None;
  std::string path;  // with problem None: the file name, as bytes
};

// The local file a URI names. Any scheme but file is NotAFile; a file URI of
// another host, with a query or a fragment, with a broken escape, or naming
// a path a playlist line cannot hold (a NUL, a line break) is Malformed.
UriPath pathFromFileUri(std::string_view uri);

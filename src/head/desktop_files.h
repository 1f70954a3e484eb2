// What the desktop hands the player (the command line, a drop, a second
// start's hand-over) turned into playlist entries. An item is a path or a
// file:// URI: a media file becomes one entry, a folder the media files in
// it (sorted by name, its subfolders in their place), a playlist file its
// entries. Anything else (another scheme, a missing or unreadable file, a
// file of no type the player offers) becomes no entry but one line in
// `refused`, saying why.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "advplayer/path_list.h"

struct DesktopFiles {
  PathList entries;
  std::vector<std::string> refused;  // one line for each item skipped
};

// Relative paths are taken from the working folder and kept absolute, so the
// entry names the same file whatever folder the player runs in later.
DesktopFiles expandDesktopItems(const std::vector<std::string>& items);

// The items of a URI list as a drag carries it (text/uri-list): one a line,
// lines ending in CR LF or LF, "#" lines and empty ones skipped.
std::vector<std::string> uriListItems(std::string_view text);

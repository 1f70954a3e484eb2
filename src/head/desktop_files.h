// What the desktop hands the player (the command line, a drop, a second
// start's hand-over) turned into playlist entries. An item is a path or a
// file:// URI: a media file becomes one entry, a folder the media files in
// it (sorted by name, its subfolders in their place), a playlist file its
// entries. Anything else (another scheme, a missing or unreadable file, a
// file of no type the player offers) becomes no entry but a refusal saying
// why, which names the item it came from, so that a second start can tell
// its own arguments' refusals in the words it was given them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "advplayer/path_list.h"

struct DesktopRefusal {
  size_t item = 0;    // the place of the item among those given
  std::string entry;  // what was left out: the item itself, or a playlist that told of its lines
  std::string why;
  bool ofItem = true;  // `entry` is the item as given
  // As standard error tells it.
  std::string line() const { return entry + ": " + why; }
  bool operator==(const DesktopRefusal&) const = default;
};

struct DesktopFiles {
  PathList entries;
  std::vector<DesktopRefusal> refused;  // in the order of the items
};

// Relative paths are taken from the working folder and kept absolute, so the
// entry names the same file whatever folder the player runs in later.
DesktopFiles expandDesktopItems(const std::vector<std::string>& items);

// The items of a URI list as a drag carries it (text/uri-list): one a line,
// lines ending in CR LF or LF, "#" lines and empty ones skipped.
std::vector<std::string> uriListItems(std::string_view text);

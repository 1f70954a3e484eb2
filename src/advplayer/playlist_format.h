// The playlist file format: one path per line, bytes as they are.
//
// Reading cuts at CR, LF or CR LF; the first byte 0 ends the text; a line
// break at the very end adds no entry; empty lines are entries. Writing puts
// CR LF after every entry, so whatever is written reads back the same, as
// long as no path holds a line break or a byte 0.
#pragma once

#include <string>
#include <string_view>

#include "advplayer/path_list.h"

PathList parsePlaylistText(std::string_view bytes);
std::string formatPlaylistText(const PathList& paths);

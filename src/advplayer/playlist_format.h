// The playlist file format: one path per line, bytes as they are.
//
// Reading cuts at CR, LF or CR LF; the first byte 0 ends the text; a line
// break at the very end adds no entry; empty lines are entries. Writing puts
// CR LF after every entry, so whatever is written reads back the same, as
// long as no path holds a line break or a byte 0.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "advplayer/path_list.h"

// Cuts a file's text into entries. The text's own buffer becomes the list's
// storage (the line breaks squeezed out), so a large playlist is not copied.
PathList parsePlaylistText(std::string text);

// Hands the text of `paths` to `write` in pieces of about a megabyte, so a
// large playlist needs no buffer of its own size; stops when `write` fails.
bool writePlaylistText(const PathList& paths, const std::function<bool(std::string_view)>& write);

// The kinds of playlist file the player reads: its own (.lst, one path per
// line) and those other players write (M3U and M3U8, PLS, XSPF). The kind
// is told by the text's start where it says so (#EXTM3U, [playlist], XML),
// else by the file's extension; whatever says neither is a .lst. Every kind
// ends as the same list of file names.
#pragma once

#include <string_view>

#include "advplayer/path_list.h"

enum class PlaylistKind { Lst, M3u, Pls, Xspf };

// `start`: the text's first bytes, after any byte-order mark.
PlaylistKind playlistKindOf(std::string_view path, std::string_view start);

// What each line of a kind read line by line becomes as it is read: an
// M3U drops empty and '#' lines, and every line left names a file
// (playlist_entry.h) or is refused. None for the kinds whose lines stay.
PathList::Rewrite lineRewriteFor(PlaylistKind kind);

// The entries of a line-based kind from the lines `lineRewriteFor` left:
// PLS keeps the FileN= values, in the order of N.
PathList linesToEntries(PlaylistKind kind, PathList lines);

// The file names in an XSPF text's <location> elements.
PathList xspfEntries(std::string_view text);

// Entries that are relative paths, taken from `folder` (absolute, no
// trailing '/'); empty entries and absolute ones stay as they are.
PathList resolvedAgainst(PathList entries, const std::string& folder);

// The UTF-8 byte-order mark's length at the start of `text` (0 or 3).
size_t utf8BomLength(std::string_view text);

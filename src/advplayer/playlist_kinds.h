// The kinds of playlist file the player reads: its own (.lst, one path per
// line) and those other players write (M3U and M3U8, PLS, XSPF). The kind
// is told by the text's start where it says so (#EXTM3U, [playlist], XML),
// else by the file's extension; whatever says neither is a .lst. Every kind
// ends as the same list of file names.
#pragma once

#include <string>
#include <string_view>

#include "advplayer/path_list.h"
#include "advplayer/playlist_refusals.h"

enum class PlaylistKind { Lst, M3u, Pls, Xspf };

// `start`: the text's first bytes, after any byte-order mark.
PlaylistKind playlistKindOf(std::string_view path, std::string_view start);

// Whether a file name ends in the extension of a kind the player reads.
bool namesPlaylistFile(std::string_view name);

// What each line of a kind read line by line becomes as it is read: an
// M3U line is trimmed of blanks, empty and '#' lines are dropped, and every
// line left names a file (playlist_entry.h) or is refused into `refusals`.
// None for the kinds whose lines stay.
PathList::Rewrite lineRewriteFor(PlaylistKind kind, Refusals& refusals);

// The entries of a line-based kind from the lines `lineRewriteFor` left:
// PLS keeps the FileN= values (blanks around keys, '=' and values allowed),
// in the order of N.
PathList linesToEntries(PlaylistKind kind, PathList lines, Refusals& refusals);

// Entries made absolute from `folder` (absolute, no trailing '/'). A .lst
// keeps its lines as written, but for a relative POSIX path: a line that
// starts with '/', a URI scheme, a drive letter, '\' or '#', and an empty
// one, stay byte for byte. Another player's entries are file names already,
// each made absolute and normalised (playlist_entry.h: lexicallyNormal).
PathList resolvedAgainst(PathList entries, const std::string& folder, PlaylistKind kind);

// The UTF-8 byte-order mark's length at the start of `text` (0 or 3).
size_t utf8BomLength(std::string_view text);

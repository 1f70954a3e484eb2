// What one line of another player's playlist names. A line only ever names
// a file: a path as it stands, or a file:// URI decoded to its path. Any
// other URI (a stream, a scheme a media framework would act on) names no
// file of ours and is refused, as is a name that decodes to a byte 0.
#pragma once

#include <cstddef>
#include <string_view>

#include "advplayer/path_list.h"

inline constexpr size_t kRefused = PathList::kDropEntry;

// Writes the file name that `entry` stands for at `out` and returns its
// length, or kRefused. The name is never longer than the entry, so `out` may
// be the entry's own first byte. `uriReference`: the entry is a URI even
// without a scheme (as XSPF's locations are), so its escapes are decoded.
size_t playlistEntryFileName(std::string_view entry, bool uriReference, char* out);

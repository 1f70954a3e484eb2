// What one entry of a playlist names. An entry only ever names a file of
// this machine: a path as it stands, or a file: URI decoded to its path. Any
// other URI (a stream, a scheme a media framework would act on), a Windows
// drive or another computer's share, and a name that decodes to a line
// break or a byte 0 (which a saved list could not hold) name no file of ours
// and are refused, with the reason.
#pragma once

#include <cstddef>
#include <string_view>

#include "advplayer/path_list.h"

inline constexpr size_t kRefused = PathList::kDropEntry;

// The scheme's length when `entry` starts as a URI the player tells from a
// file name: "file:" in any case, or "scheme://". A plain name may hold a
// colon ("Live: 1999.mp3"), but never a scheme followed by "//".
size_t uriSchemeLength(std::string_view entry);

// A Windows path that names a drive ("C:\", "C:/", "\Music\a.mp3") or
// another computer ("\\server\share\a.mp3").
enum class WindowsRoot { None, Drive, OtherComputer };
WindowsRoot windowsRootOf(std::string_view entry);

// Whether a name holds a byte a playlist line cannot (CR, LF, 0).
bool holdsLineBreakOrZero(std::string_view name);

// Writes the file name that `entry` stands for at `out` and returns its
// length, or kRefused with `*why` set (leaving the entry's bytes as they
// were). The name is never longer than the
// entry, so `out` may be the entry's own first byte. `uriReference`: the
// entry is a URI even without a scheme (as XSPF's locations are), so its
// escapes are decoded. A relative name takes '\' as a folder separator, as
// the playlists of Windows players write it.
size_t playlistEntryFileName(std::string_view entry, bool uriReference, char* out,
                             const char** why);

// Collapses "." and ".." and repeated '/' of an absolute path where it
// stands, by its text alone (links are not followed); returns the length.
size_t lexicallyNormal(std::string_view path, char* out);

// What the first bytes of a file say it is: the check that a file given by
// itself (on the command line, in a drop, by the media controls) is one of
// the kinds the player opens, whatever its name says. A regular file the
// player can read, whose first bytes are those of one of the kinds; anything
// else (a folder, a missing or unreadable file, text, a name too long for the
// system) is refused before it becomes an entry.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace media_files {

// How many first bytes the check reads.
inline constexpr size_t kContentHeadBytes = 64;

// The media type of the first bytes of a file, when it is a listed one.
std::optional<std::string> mediaTypeOfContents(std::string_view head);

// The media type of the file, or none where it is not an openable file of one.
std::optional<std::string> mediaTypeOfFile(const std::string& path);

}  // namespace media_files

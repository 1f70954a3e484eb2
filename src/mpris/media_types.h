// Which files the media controls may open: a regular file the player can
// read, whose first bytes are those of one of the media types it plays.
// Anything else (a folder, a missing or unreadable file, text, a name too
// long for the system) is refused before it becomes an entry.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mpris {

// The media type of the first bytes of a file, when it is one the player opens.
std::optional<std::string> mediaTypeOfContents(std::string_view head);

// The media type of the file, or none where it is not an openable file of one.
std::optional<std::string> mediaTypeOfFile(const std::string& path);

}  // namespace mpris

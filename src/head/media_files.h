// Which files the player takes as media and which as playlists, by their
// names. The Add dialog offers its own filter; every other way in (the
// command line, drops, folders, a second start's hand-over, the media
// controls) takes the kinds of media_formats.cmake, told by their names in
// folders and confirmed by their first bytes for a file given by itself
// (media_contents.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace media_files {

// The Add dialog's filter.
inline constexpr std::string_view kAddFilter =
    "Поддерживаемые типы медиафайлов|*.mp3;*.mp2;*.wav;*.avi;*.cda";

// Whether a file name ends in the extension of a kind the player opens, in either case.
bool isMedia(std::string_view name);

// Every media type of the kinds the player opens, in the list's order.
std::vector<std::string> mediaTypes();
// Whether a media type is one of them.
bool isListedType(std::string_view type);

}  // namespace media_files

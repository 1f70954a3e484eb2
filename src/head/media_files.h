// Which files the player takes as media and which as playlists, by their
// names: the Add dialog offers the media types, and a folder or a playlist
// handed over by the desktop is read by the same rule.
#pragma once

#include <string_view>

namespace media_files {

// The Add dialog's filter: its patterns are the media types.
inline constexpr std::string_view kAddFilter =
    "Поддерживаемые типы медиафайлов|*.mp3;*.mp2;*.wav;*.avi;*.cda";

// Whether a file name ends in one of the Add filter's extensions, in either case.
bool isMedia(std::string_view name);
// Whether a file name ends in the extension of a playlist the player reads
// (.lst, .m3u, .m3u8, .pls, .xspf), in either case.
bool isPlaylist(std::string_view name);

}  // namespace media_files

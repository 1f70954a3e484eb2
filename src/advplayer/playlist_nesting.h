// Playlists listed inside a playlist, replaced by their entries where they
// stand (see NestedPlaylists in playlist_file.h).
#pragma once

#include "advplayer/playlist_file.h"

// Expands the entries of `file`, a playlist just read, in place; what could
// not be expanded (a playlist missing, unreadable or nested too deep) is
// left out with a line in `file.refused`. A list that names no playlist is
// not copied.
void expandNestedPlaylists(PlaylistFile& file);

// Reads one playlist file, its nested ones kept as entries.
PlaylistFile readOneFile(const std::string& path, const ReadUnderWay& underWay = {});

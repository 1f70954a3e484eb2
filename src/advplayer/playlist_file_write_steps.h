// The steps every write of a playlist file is made of.
#pragma once

#include <string_view>

#include "advplayer/playlist_format.h"

bool writeAll(int fd, std::string_view text);

// Writes the whole text to `fd` and flushes it to disk.
bool writeAndFlush(int fd, const PlaylistText& text);

// Copies what is left of `from` after its offset to `to`'s offset.
bool copyFileRest(int from, int to);

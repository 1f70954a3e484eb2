// Reading and writing playlist files on disk.
//
// Reading takes the whole file in one piece under a shared lock, so a file
// that another program holds with an exclusive lock is not read half-written.
// Writing never destroys the file that was there: the text goes to a
// temporary file in the same folder, which is flushed to disk and then renamed
// over the target, so the target is either the old file or the new one, whole.
#pragma once

#include <optional>
#include <string>

#include "advplayer/path_list.h"

// The entries of the playlist file at `path`; nothing when it is missing, not
// a regular file, locked by a writer or cannot be read.
std::optional<PathList> readPlaylistFile(const std::string& path);

// Replaces the file at `path` (or, for a symbolic link, the file it points
// at) with `paths`. False, with the old file untouched, when the folder is
// missing or read-only, the target is read-only or in use, or the disk is full.
bool writePlaylistFile(const std::string& path, const PathList& paths);

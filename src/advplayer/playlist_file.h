// Reading and writing playlist files on disk.
//
// Reading takes the file under a shared lock (waiting a moment for a program
// that holds it to let go), so a file another program is writing is not read
// half-written. It costs what the lines before the first byte 0 cost: the
// bytes after it are never read.
//
// Writing never destroys the file that was there: the text goes to a
// temporary file beside the target (one name for each target, so a save
// killed half-way leaves at most that one behind, and the next save takes it
// over), which is flushed to disk and renamed over the target, and then the
// folder is flushed. Where no temporary file can be made there (a folder the
// user may not write, a name too long for one), or the target has other hard
// links that must stay one file with it, the target is rewritten in place.
#pragma once

#include <string>

#include "advplayer/path_list.h"

enum class PlaylistRead {
  Whole,      // every byte was read
  CutAtZero,  // the text ended at a byte 0; the bytes from there on were not read
  Missing,    // there is no file
  Failed,     // not a regular file, locked, not readable, or too large for memory
};

// Whether the file holds bytes the program has not read, which writing over
// it would lose.
inline bool leftBytesUnread(PlaylistRead read) {
  return read == PlaylistRead::CutAtZero || read == PlaylistRead::Failed;
}

struct PlaylistFile {
  PlaylistRead read;
  PathList paths;  // the entries read; none unless Whole or CutAtZero
};

PlaylistFile readPlaylistFile(const std::string& path);

// Replaces the file at `path` (or, for a symbolic link, the file it points
// at) with `paths`. False when the folder is missing or read-only, the target
// is read-only or in use, or the disk is full; the old file is then whole,
// except after a failed rewrite in place, which may leave it cut short.
bool writePlaylistFile(const std::string& path, const PathList& paths);

// Keeps the file at `path` (through its links) as `path.bak` beside it,
// replacing an older one, so that a write over `path` loses nothing. True when
// it is kept or there is none; false, with the file untouched, when it cannot
// be kept.
bool keepPlaylistBackup(const std::string& path);

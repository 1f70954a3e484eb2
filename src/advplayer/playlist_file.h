// Reading and writing playlist files on disk.
//
// Reading takes the file under a shared lock (waiting a moment for a program
// that holds it to let go), so a file another program is writing is not read
// half-written. A playlist of 8-bit lines costs what the lines before its
// first byte 0 cost: the bytes after it are never read (a UTF-16 or an XSPF
// file is read whole, then decoded).
//
// The file may be another player's playlist (M3U, M3U8, PLS, XSPF, also in
// UTF-16): whatever its kind, reading gives the file names it lists, and a
// relative one is taken from the playlist's own folder (playlist_kinds.h).
//
// Writing never destroys the file that was there: the text goes to a
// temporary file beside the target (one name for each target, so a save
// killed half-way leaves at most that one behind, and the next save takes it
// over), which is flushed to disk and renamed over the target, and then the
// folder is flushed. Where no temporary file can be made there (a folder the
// user may not write, a name too long for one), or the target has other hard
// links that must stay one file with it, the target is rewritten in place,
// through a journal that a kill cannot cut (playlist_journal.h). A name
// ending ".m3u8" is written as M3U8, for other players; any other as .lst.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "advplayer/file_stamp.h"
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
  PathList paths;                      // the entries read; none unless Whole or CutAtZero
  FileStamp stamp;                     // the file that was read, when one was opened
  std::vector<std::string> refused{};  // the entries left out, a line each (playlist_refusals.h)
};

// Whether an entry that names a playlist file (by its extension) stays an
// entry, as in cur.lst, or is replaced by that playlist's entries where it
// stands, as the files a user loads, drops or hands over are: to a depth of
// kNestingDepth, each playlist file at most once, so that a playlist that
// lists itself adds nothing of itself.
enum class NestedPlaylists { Kept, Expanded };
inline constexpr int kNestingDepth = 8;

// Told on the reading thread when the read goes on past the file's first
// piece (the file opened, was locked and answered, and holds more than that
// piece: a long read is under way), and again as each further piece answers.
using ReadUnderWay = std::function<void()>;

PlaylistFile readPlaylistFile(const std::string& path,
                              NestedPlaylists nested = NestedPlaylists::Kept,
                              const ReadUnderWay& underWay = {});

// What a load learnt of the file, besides its entries.
struct LoadedPlaylist {
  PlaylistRead read;
  FileStamp stamp;
};

enum class OldFile {
  Replace,
  KeepAsBackup,  // kept as `path.bak` beside it first, replacing an older one
};

// Replaces the file at `path` (or, for a symbolic link, the file it points
// at) with `paths`. With `asRead`, the old file is also kept as `path.bak`
// when it is no longer the file `asRead` stamps (another program saved over
// it since it was read). That look is taken under the save's own lock, which
// every save holds on the old file until the new one bears its name: two
// saves at once thus each see the other's, and the second keeps it.
// False when the folder is missing or read-only, the target is read-only or
// in use, the disk is full, or the backup asked for cannot be made; the old
// file is then whole, or its journal is (playlist_journal.h).
bool writePlaylistFile(const std::string& path, const PathList& paths,
                       OldFile oldFile = OldFile::Replace, const FileStamp* asRead = nullptr);
// The same, keeping the old file as `path.bak` when `keepOld` says so of the
// file the save's lock holds (its stamp as locked): the look and the replace
// are one step. Not asked where there is no old file.
using KeepOldIf = std::function<bool(const FileStamp& locked)>;
bool writePlaylistFile(const std::string& path, const PathList& paths, const KeepOldIf& keepOld);

// The playlist file format: one path per line, bytes as they are.
//
// Reading cuts at CR, LF or CR LF; the first byte 0 ends the text; a line
// break at the very end adds no entry; empty lines are entries. Writing puts
// CR LF after every entry, so whatever is written reads back the same, as
// long as no path holds a line break or a byte 0.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "advplayer/path_list.h"

// Cuts a text handed over in pieces (as a file is read) into entries. The
// cost is that of the bytes before the first 0: a piece holding one tells
// the reader to stop, and the bytes after it are never looked at. The paths
// go straight into the list's packed storage, so the reader keeps no buffer
// larger than the list it makes.
class PlaylistTextReader {
 public:
  // `expectedBytes` (the file's size) sizes the storage once, when the text
  // is known to go on past its first piece.
  // `rewrite` turns each line into its entry as the line ends (see
  // PathList::rewriteEach), so lines it drops never pile up in memory.
  explicit PlaylistTextReader(size_t expectedBytes = 0, PathList::Rewrite rewrite = nullptr)
      : expected_(expectedBytes), rewrite_(std::move(rewrite)) {}

  // False once a byte 0 has ended the text: the rest need not be read.
  bool feed(std::string_view piece);
  bool endedAtZero() const { return endedAtZero_; }
  PathList finish();

 private:
  void reserveFor(size_t bytes, bool textGoesOn);
  void reserveEntries(size_t consumed);
  void endRewrittenLine();
  size_t openLineStart() const { return ends_.empty() ? 0 : ends_.back(); }

  size_t expected_;
  PathList::Rewrite rewrite_;
  std::string bytes_;
  std::vector<size_t> ends_;
  size_t fed_ = 0;  // the bytes of the pieces before this one
  bool estimated_ = false;
  bool afterCr_ = false;  // the last piece ended in a CR, which an LF may complete
  bool endedAtZero_ = false;
};

// Cuts a whole text into entries.
PathList parsePlaylistText(std::string_view text, PathList::Rewrite rewrite = nullptr);

// A text handed on in pieces: a sink takes each piece and says whether it
// was taken; a text gives all its pieces to a sink, stopping at a refusal.
using TextSink = std::function<bool(std::string_view)>;
using PlaylistText = std::function<bool(const TextSink&)>;

// Hands the text of `paths` to `write` in pieces of about a megabyte, so a
// large playlist needs no buffer of its own size; stops when `write` fails.
bool writePlaylistText(const PathList& paths, const TextSink& write);

// The same entries as an M3U8 playlist, for other players: UTF-8 as the
// paths are, a header, one absolute path per line ended by LF. Relative
// entries are taken from `folder`; empty ones, which M3U cannot hold, are left out.
bool writeM3u8Text(const PathList& paths, const std::string& folder, const TextSink& write);

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>

#include "advplayer/file_descriptor.h"
#include "advplayer/file_lock.h"
#include "advplayer/file_paths.h"
#include "advplayer/playlist_file.h"
#include "advplayer/playlist_format.h"
#include "advplayer/playlist_journal.h"
#include "advplayer/playlist_kinds.h"
#include "advplayer/playlist_nesting.h"
#include "advplayer/playlist_utf16.h"
#include "advplayer/playlist_xspf.h"

namespace {

// Small enough to stay in the processor's cache between the read and the scan.
constexpr size_t kPiece = 128 * 1024;

ssize_t readSome(int fd, char* into, size_t bytes) {
  for (;;) {
    ssize_t got = ::read(fd, into, bytes);
    if (got >= 0 || errno != EINTR) return got;
  }
}

PlaylistRead feedPieces(int fd, char* piece, PlaylistTextReader& reader,
                        const ReadUnderWay& underWay) {
  for (;;) {
    ssize_t got = readSome(fd, piece, kPiece);
    if (got < 0) return PlaylistRead::Failed;
    if (got == 0) return PlaylistRead::Whole;
    if (underWay) underWay();
    if (!reader.feed({piece, static_cast<size_t>(got)})) return PlaylistRead::CutAtZero;
  }
}

// The rest of the file after `start`, whole: for the kinds that are not read line by line.
bool readRest(int fd, std::string& text, size_t expected) {
  text.reserve(expected);
  for (;;) {
    size_t had = text.size();
    text.resize(had + kPiece);
    ssize_t got = readSome(fd, text.data() + had, kPiece);
    text.resize(had + static_cast<size_t>(std::max<ssize_t>(got, 0)));
    if (got <= 0) return got == 0;
  }
}

struct Entries {
  PlaylistRead read;
  PathList paths;
  PlaylistKind kind = PlaylistKind::Lst;
};

Entries entriesOfText(const std::string& path, std::string_view text, bool endedAtZero,
                      bool decodedUtf16, Refusals& refusals) {
  text.remove_prefix(utf8BomLength(text));
  PlaylistRead read = endedAtZero ? PlaylistRead::CutAtZero : PlaylistRead::Whole;
  PlaylistKind kind = playlistKindOf(path, text);
  if (kind == PlaylistKind::Xspf) return {read, xspfEntries(text, decodedUtf16, refusals), kind};
  PathList lines = parsePlaylistText(text, lineRewriteFor(kind, refusals));
  return {read, linesToEntries(kind, std::move(lines), refusals), kind};
}

// A UTF-16 file, or an XSPF one, is read whole and then cut into entries.
Entries readWhole(int fd, const std::string& path, std::string text, size_t size,
                  Refusals& refusals) {
  if (!readRest(fd, text, size)) return {PlaylistRead::Failed, {}};
  if (startsAsUtf16(text)) {
    DecodedText decoded = utf8FromUtf16(text);
    return entriesOfText(path, decoded.utf8, decoded.endedAtZero, true, refusals);
  }
  size_t zero = text.find('\0');
  return entriesOfText(path, std::string_view(text).substr(0, zero), zero != std::string::npos,
                       false, refusals);
}

// The common case, a playlist of lines in one byte a character, goes straight
// from the pieces read into the list's storage.
Entries readEntries(int fd, const std::string& path, size_t size, Refusals& refusals,
                    const ReadUnderWay& underWay) {
  std::unique_ptr<char[]> piece(new char[kPiece]);
  ssize_t got = readSome(fd, piece.get(), kPiece);
  if (got < 0) return {PlaylistRead::Failed, {}};
  if (underWay && got > 0 && static_cast<size_t>(got) < size) underWay();
  std::string_view first(piece.get(), static_cast<size_t>(got));
  size_t bom = utf8BomLength(first);
  PlaylistKind kind = playlistKindOf(path, first.substr(bom));
  if (startsAsUtf16(first) || kind == PlaylistKind::Xspf) {
    return readWhole(fd, path, std::string(first), size, refusals);
  }
  PlaylistTextReader reader(size, lineRewriteFor(kind, refusals));
  PlaylistRead read = PlaylistRead::Whole;
  if (!reader.feed(first.substr(bom))) {
    read = PlaylistRead::CutAtZero;
  } else if (got > 0) {
    read = feedPieces(fd, piece.get(), reader, underWay);
  }
  if (read == PlaylistRead::Failed) return {read, {}};
  return {read, linesToEntries(kind, reader.finish(), refusals), kind};
}

}  // namespace

PlaylistFile readOneFile(const std::string& path, const ReadUnderWay& underWay) {
  // A save in place that was cut short is finished first, so what is read is whole.
  FileDescriptor journal = finishInterruptedRewrite(resolveLinks(path));
  // O_NONBLOCK: opening a pipe by mistake must not hang the program.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd.valid()) {
    bool missing = errno == ENOENT || errno == ENOTDIR;
    return {missing ? PlaylistRead::Missing : PlaylistRead::Failed, {}, {}};
  }
  struct stat st;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      !lockFile(fd.get(), FileLock::Shared)) {
    return {PlaylistRead::Failed, {}, {}};
  }
  // A journal that could not be finished holds the whole new text: read that instead.
  int from = journal.valid() ? journal.get() : fd.get();
  try {
    Refusals refusals;
    Entries entries = readEntries(from, path, static_cast<size_t>(st.st_size), refusals, underWay);
    if (entries.read == PlaylistRead::Failed) return {entries.read, {}, FileStamp::of(st)};
    PathList paths =
        resolvedAgainst(std::move(entries.paths), absoluteFolderOf(path), entries.kind);
    return {entries.read, std::move(paths), FileStamp::of(st), refusals.lines()};
  } catch (const std::bad_alloc&) {
    return {
        PlaylistRead::Failed, {}, FileStamp::of(st)};  // a file too large for the memory there is
  }
}

PlaylistFile readPlaylistFile(const std::string& path, NestedPlaylists nested,
                              const ReadUnderWay& underWay) {
  PlaylistFile file = readOneFile(path, underWay);
  if (nested == NestedPlaylists::Expanded && file.stamp.exists) expandNestedPlaylists(file);
  return file;
}

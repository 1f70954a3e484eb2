#include "advplayer/playlist_format.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <new>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The first CR or LF in [p, end), or end: sixteen bytes a step where the
// processor allows, since a long playlist is almost all path bytes.
const char* findLineBreak(const char* p, const char* end) {
#ifdef __SSE2__
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (; end - p >= 16; p += 16) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i breaks = _mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf));
    if (int mask = _mm_movemask_epi8(breaks)) return p + __builtin_ctz(static_cast<unsigned>(mask));
  }
#endif
  while (p != end && *p != '\r' && *p != '\n') ++p;
  return p;
}

// The storage of a long list is filled once, front to back: in pages of two
// megabytes the first touch of its memory costs a five-hundredth of the page
// faults. The memory is the same; a system without them ignores the advice.
void preferLargePages(const void* start, size_t bytes) {
  constexpr size_t kLarge = 4 << 20;
  if (bytes < kLarge) return;
  const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  uintptr_t from = (reinterpret_cast<uintptr_t>(start) + page - 1) & ~(page - 1);
  uintptr_t to = (reinterpret_cast<uintptr_t>(start) + bytes) & ~(page - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

}  // namespace

void PlaylistTextReader::reserveFor(size_t bytes, bool textGoesOn) {
  if (bytes <= bytes_.capacity()) return;
  size_t wanted = std::max(bytes, 2 * bytes_.capacity());
  // A text that goes on past this piece most likely fills the file: take its
  // size at once. Only the bytes written are ever touched, so a file that
  // ends early at a 0 costs no memory for the rest.
  // Where lines are dropped or shortened as they are read, the file's size
  // is scaled by what the first piece kept of its bytes: a list of the size
  // it will have, not one to be copied smaller at the end.
  size_t expected = expected_;
  if (rewrite_) {
    expected = fed_ == 0 ? 0
                         : static_cast<size_t>(static_cast<double>(expected_) *
                                               static_cast<double>(bytes_.size()) /
                                               static_cast<double>(fed_) * 1.05);
  }
  if (textGoesOn && expected > wanted) wanted = expected;
  try {
    bytes_.reserve(wanted);
  } catch (const std::bad_alloc&) {
    bytes_.reserve(bytes);  // the file's size was too much at once; what is read may still fit
  }
  preferLargePages(bytes_.data(), bytes_.capacity());
}

void PlaylistTextReader::reserveEntries(size_t consumed) {
  size_t wanted = std::max<size_t>(1024, 2 * ends_.capacity());
  // Once the first thousand lines are in: as many more as the rest of the
  // file holds at their length, and a little over.
  if (!ends_.empty() && !estimated_ && expected_ > consumed) {
    estimated_ = true;
    double perByte = static_cast<double>(ends_.size()) / static_cast<double>(consumed);
    auto more = static_cast<size_t>(static_cast<double>(expected_ - consumed) * perByte * 1.05);
    wanted = std::max(wanted, ends_.size() + more);
  }
  ends_.reserve(wanted);
  preferLargePages(ends_.data(), ends_.capacity() * sizeof(size_t));
}

bool PlaylistTextReader::feed(std::string_view piece) {
  if (endedAtZero_) return false;
  const char* p = piece.data();
  const char* end = p + piece.size();
  if (const void* zero = std::memchr(p, 0, piece.size())) {
    end = static_cast<const char*>(zero);
    endedAtZero_ = true;
  }
  if (afterCr_ && p != end && *p == '\n') ++p;
  if (!piece.empty()) afterCr_ = false;
  reserveFor(bytes_.size() + static_cast<size_t>(end - p), !endedAtZero_);

  while (p != end) {
    const char* lineBreak = findLineBreak(p, end);
    bytes_.append(p, static_cast<size_t>(lineBreak - p));
    if (lineBreak == end) break;  // the line goes on in the next piece
    if (ends_.size() == ends_.capacity()) {
      reserveEntries(fed_ + static_cast<size_t>(lineBreak - piece.data()));
    }
    if (rewrite_) {
      endRewrittenLine();
    } else {
      ends_.push_back(bytes_.size());
    }
    p = lineBreak + 1;
    if (*lineBreak == '\r') {
      if (p == end) {
        afterCr_ = !endedAtZero_;
      } else if (*p == '\n') {
        ++p;
      }
    }
  }
  fed_ += piece.size();
  return !endedAtZero_;
}

void PlaylistTextReader::endRewrittenLine() {
  const size_t start = openLineStart();
  char* line = bytes_.data() + start;
  size_t length = rewrite_({line, bytes_.size() - start}, line);
  bytes_.resize(length == PathList::kDropEntry ? start : start + length);
  if (length != PathList::kDropEntry) ends_.push_back(bytes_.size());
}

PathList PlaylistTextReader::finish() {
  if (bytes_.size() > openLineStart()) {
    if (rewrite_) {
      endRewrittenLine();
    } else {
      ends_.push_back(bytes_.size());
    }
  }
  // Storage sized for a file that ended early at a 0 gives its slack back.
  if (bytes_.capacity() - bytes_.size() > bytes_.size() / 8) bytes_.shrink_to_fit();
  if (ends_.capacity() - ends_.size() > ends_.size() / 4) ends_.shrink_to_fit();
  return PathList::adopt(std::move(bytes_), std::move(ends_));
}

PathList parsePlaylistText(std::string_view text, PathList::Rewrite rewrite) {
  PlaylistTextReader reader(text.size(), std::move(rewrite));
  reader.feed(text);
  return reader.finish();
}

namespace {

constexpr size_t kWritePiece = 1 << 20;

// Gathers small writes into pieces of about a megabyte.
class PieceWriter {
 public:
  explicit PieceWriter(const TextSink& write) : write_(write) { piece_.reserve(kWritePiece); }
  bool makeRoom(size_t bytes) {
    if (piece_.size() + bytes <= kWritePiece || piece_.empty()) return true;
    bool taken = write_(piece_);
    piece_.clear();
    return taken;
  }
  std::string& piece() { return piece_; }
  bool finish() { return piece_.empty() || write_(piece_); }

 private:
  const TextSink& write_;
  std::string piece_;
};

}  // namespace

bool writePlaylistText(const PathList& paths, const TextSink& write) {
  PieceWriter out(write);
  for (size_t i = 0; i < paths.size(); ++i) {
    if (!out.makeRoom(paths[i].size() + 2)) return false;
    out.piece().append(paths[i]).append("\r\n");
  }
  return out.finish();
}

bool writeM3u8Text(const PathList& paths, const std::string& folder, const TextSink& write) {
  PieceWriter out(write);
  out.piece() = "#EXTM3U\n";
  for (size_t i = 0; i < paths.size(); ++i) {
    std::string_view path = paths[i];
    if (path.empty()) continue;
    bool relative = path[0] != '/';
    if (!out.makeRoom(path.size() + 1 + (relative ? folder.size() + 1 : 0))) return false;
    if (relative) out.piece().append(folder).append("/");
    out.piece().append(path).append("\n");
  }
  return out.finish();
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>

#include "advplayer/file_descriptor.h"
#include "advplayer/file_lock.h"
#include "advplayer/playlist_file.h"
#include "advplayer/playlist_format.h"

namespace {

// Small enough to stay in the processor's cache between the read and the scan.
constexpr size_t kPiece = 128 * 1024;

PlaylistRead readPieces(int fd, PlaylistTextReader& reader) {
  std::unique_ptr<char[]> piece(new char[kPiece]);
  for (;;) {
    ssize_t got = ::read(fd, piece.get(), kPiece);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return PlaylistRead::Failed;
    if (got == 0) return PlaylistRead::Whole;
    if (!reader.feed({piece.get(), static_cast<size_t>(got)})) return PlaylistRead::CutAtZero;
  }
}

}  // namespace

PlaylistFile readPlaylistFile(const std::string& path) {
  // O_NONBLOCK: opening a pipe by mistake must not hang the program.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd.valid()) {
    bool missing = errno == ENOENT || errno == ENOTDIR;
    return {missing ? PlaylistRead::Missing : PlaylistRead::Failed, {}};
  }
  struct stat st;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      !lockFile(fd.get(), FileLock::Shared)) {
    return {PlaylistRead::Failed, {}};
  }
  try {
    PlaylistTextReader reader(static_cast<size_t>(st.st_size));
    PlaylistRead read = readPieces(fd.get(), reader);
    if (read == PlaylistRead::Failed) return {read, {}};
    return {read, reader.finish()};
  } catch (const std::bad_alloc&) {
    return {PlaylistRead::Failed, {}};  // a file too large for the memory there is
  }
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string_view>

#include "advplayer/file_descriptor.h"
#include "advplayer/file_lock.h"
#include "advplayer/file_paths.h"
#include "advplayer/playlist_file.h"
#include "advplayer/playlist_file_temporary.h"
#include "advplayer/playlist_format.h"

namespace {

bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t put = ::write(fd, text.data(), text.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    text.remove_prefix(static_cast<size_t>(put));
  }
  return true;
}

// The disk starts on each few megabytes as soon as they are written, so the
// flush at the end waits for little more than the last of them.
bool writeAndFlush(int fd, const PathList& paths) {
  constexpr off_t kFlushStep = 8 << 20;
  off_t written = 0, started = 0;
  auto write = [&](std::string_view piece) {
    if (!writeAll(fd, piece)) return false;
    written += static_cast<off_t>(piece.size());
    if (written - started >= kFlushStep) {
      ::sync_file_range(fd, started, written - started, SYNC_FILE_RANGE_WRITE);
      started = written;
    }
    return true;
  };
  try {
    return writePlaylistText(paths, write) && ::fsync(fd) == 0;
  } catch (const std::bad_alloc&) {
    return false;  // no memory for the text's piece: nothing was written
  }
}

// The temporary file takes over the old file's owner and permissions.
void keepAttributes(int fd, const struct stat& old) {
  if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
    // Only root or the owner may give a file away; it stays ours then.
  }
  ::fchmod(fd, old.st_mode & 07777);
}

// An existing target: a writable regular file that nobody holds locked, open
// for writing and locked by us until the new text has replaced it.
FileDescriptor openOldTarget(const std::string& target, const struct stat& st) {
  if (!S_ISREG(st.st_mode) || ::access(target.c_str(), W_OK) != 0) return FileDescriptor();
  FileDescriptor old(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!old.valid() || !lockFile(old.get(), FileLock::Exclusive)) return FileDescriptor();
  return old;
}

bool replaceThroughTemporary(const std::string& target, const struct stat* old,
                             const PathList& paths, Temporary& temporary) {
  if (old) keepAttributes(temporary.fd.get(), *old);
  bool written = writeAndFlush(temporary.fd.get(), paths);
  if (!written || ::rename(temporary.name.c_str(), target.c_str()) != 0) {
    ::unlink(temporary.name.c_str());
    return false;
  }
  bool kept = temporary.fd.close();  // our lock on it ends only once it bears the target's name
  return syncFolderOf(target) && kept;
}

// Empties the target and writes the text into it, as the one way left.
bool rewriteInPlace(FileDescriptor& old, const PathList& paths) {
  bool written = ::ftruncate(old.get(), 0) == 0 && writeAndFlush(old.get(), paths);
  return old.close() && written;
}

bool writeTarget(const std::string& target, const PathList& paths) {
  FileDescriptor old;
  struct stat oldStat;
  bool exists = ::stat(target.c_str(), &oldStat) == 0;
  if (exists) {
    old = openOldTarget(target, oldStat);
    if (!old.valid()) return false;
  } else if (errno != ENOENT) {
    return false;
  }

  // Other hard links would keep the old text under their names: they stay
  // one file with the target only if it is rewritten where it is.
  if (!exists || oldStat.st_nlink == 1) {
    Temporary temporary = makeTemporary(target, exists);
    if (temporary.made == Temporary::Made) {
      bool replaced =
          replaceThroughTemporary(target, exists ? &oldStat : nullptr, paths, temporary);
      if (replaced) removeOldLeftovers(target);
      return replaced;
    }
    if (temporary.made == Temporary::Failed || !exists) return false;
  }
  return rewriteInPlace(old, paths);
}

}  // namespace

bool writePlaylistFile(const std::string& path, const PathList& paths) {
  std::string target = resolveLinks(path);
  if (target.empty() || target.back() == '/') return false;
  try {
    return writeTarget(target, paths);
  } catch (const std::bad_alloc&) {
    return false;  // a name could not be made: nothing was touched
  }
}

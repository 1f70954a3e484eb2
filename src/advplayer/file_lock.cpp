/*
 * Takes both kinds of whole-file lock on an open descriptor, flock first and then an open-file
 * record lock, retrying with growing pauses until a deadline. openLocked opens a path under such a
 * lock and checks that the name still leads to the locked file, reopening when a save has replaced
 * it meanwhile.
 */
#include "advplayer/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "advplayer/file_paths.h"

namespace {

enum class Attempt { Taken, Held, Failed };

Attempt tryFlock(int fd, FileLock lock) {
  if (::flock(fd, (lock == FileLock::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0) {
    return Attempt::Taken;
  }
  // EWOULDBLOCK means another holder, so the wait goes on; any other error ends it at once.
  return errno == EWOULDBLOCK ? Attempt::Held : Attempt::Failed;
}

Attempt tryRecordLock(int fd, FileLock lock) {
  struct flock whole = {};
  whole.l_type = lock == FileLock::Shared ? F_RDLCK : F_WRLCK;
  whole.l_whence = SEEK_SET;
  if (::fcntl(fd, F_OFD_SETLK, &whole) == 0) return Attempt::Taken;
  if (errno == EAGAIN || errno == EACCES) return Attempt::Held;
  // A file system without record locks has none that anyone could hold.
  return errno == EINVAL || errno == ENOLCK ? Attempt::Taken : Attempt::Failed;
}

}  // namespace

bool lockFile(int fd, FileLock lock, std::chrono::milliseconds patience) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + patience;
  std::chrono::milliseconds pause{1};
  bool flocked = false;
  for (;;) {
    // A flock once taken stays held by the descriptor, so later rounds retry only the record lock.
    Attempt attempt = flocked ? Attempt::Taken : tryFlock(fd, lock);
    flocked = attempt == Attempt::Taken;
    if (flocked) attempt = tryRecordLock(fd, lock);
    if (attempt == Attempt::Taken) return true;
    if (attempt == Attempt::Failed || Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::min(
        pause, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())));
    // Pauses double from 1 ms and stop at 50 ms, giving 1, 2, 4, 8, 16, 32, 50, 50, and the last
    // pause is cut short at the deadline.
    pause = std::min(pause * 2, std::chrono::milliseconds{50});
  }
}

FileDescriptor openLocked(const std::string& path, int flags, FileLock lock) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    FileDescriptor fd(::open(path.c_str(), flags));
    if (!fd.valid()) return fd;
    if (!lockFile(fd.get(), lock)) {
      errno = EWOULDBLOCK;
      return FileDescriptor();
    }
    if (stillNamedBy(path, fd.get())) return fd;
  }
  errno = EWOULDBLOCK;
  return FileDescriptor();
}

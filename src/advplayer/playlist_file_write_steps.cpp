#include "advplayer/playlist_file_write_steps.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <new>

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
bool writeAndFlush(int fd, const PlaylistText& text) {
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
    return text(write) && ::fsync(fd) == 0;
  } catch (const std::bad_alloc&) {
    return false;  // no memory for the text's piece: nothing was written
  }
}

bool copyFileRest(int from, int to) {
  for (;;) {
    ssize_t got = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
    if (got == 0) return true;
    if (got > 0 || errno == EINTR) continue;
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
    break;  // no copy in the kernel between these two: copy through memory
  }
  char buffer[1 << 16];
  for (;;) {
    ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got == 0;
    if (!writeAll(to, {buffer, static_cast<size_t>(got)})) return false;
  }
}

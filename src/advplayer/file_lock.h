// Locks on a whole file that other programs see, of both kinds they use:
// flock (another player, most tools) and the POSIX record locks (lockf,
// fcntl; taken here as open-file locks, which conflict with those). A lock
// another program holds for a moment, as while it saves, is waited for.
#pragma once

#include <chrono>
#include <string>

#include "advplayer/file_descriptor.h"

enum class FileLock { Shared, Exclusive };

inline constexpr std::chrono::milliseconds kLockPatience{2000};

// Takes `lock` on the open file `fd` (opened for reading for a shared lock,
// for writing for an exclusive one), waiting up to `patience` while another
// holder keeps it. The lock lasts until the file is closed.
bool lockFile(int fd, FileLock lock, std::chrono::milliseconds patience = kLockPatience);

// Opens `path` (`flags` as for open) and takes `lock` on it, as on a file that
// a save may replace meanwhile. Every save holds the old file's exclusive
// lock until its new file bears the name, so once the lock is taken and the
// name still leads to the file locked, no save stands between this look at
// the file and whatever is done under the lock. Invalid when the open or the
// lock fails (errno says which: EWOULDBLOCK for a lock still held), or when
// the name keeps changing hands.
FileDescriptor openLocked(const std::string& path, int flags, FileLock lock);

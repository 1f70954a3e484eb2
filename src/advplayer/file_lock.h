// Locks on a whole file that other programs see, of both kinds they use:
// flock (another player, most tools) and the POSIX record locks (lockf,
// fcntl; taken here as open-file locks, which conflict with those). A lock
// another program holds for a moment, as while it saves, is waited for.
#pragma once

#include <chrono>

enum class FileLock { Shared, Exclusive };

inline constexpr std::chrono::milliseconds kLockPatience{2000};

// Takes `lock` on the open file `fd` (opened for reading for a shared lock,
// for writing for an exclusive one), waiting up to `patience` while another
// holder keeps it. The lock lasts until the file is closed.
bool lockFile(int fd, FileLock lock, std::chrono::milliseconds patience = kLockPatience);

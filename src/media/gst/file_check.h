// A look at a media file before GStreamer opens it, on a thread of its own.
//
// The open of a FIFO waits for a writer, and anything on a mount that does
// not answer waits for the mount: the caller never does. The look runs on a
// detached thread and the caller waits for it no longer than it is told; a
// look that does not come back in time is left to finish on its own, its
// answer dropped. Only a regular file is opened at all, and without waiting.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace media {

// What says that a file is still the one looked at before: the same file
// (device, inode) with the same size and the same modification time.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  int64_t size = -1;
  int64_t modifiedNs = 0;

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct FileLook {
  enum class Found {
    Regular,     // readable; identity says which file
    NotRegular,  // a FIFO, a device, a socket, a folder: never opened
    Unreadable,  // missing, or not ours to read
    NoAnswer,    // the file system did not answer in time
  };
  Found found = Found::Unreadable;
  FileIdentity identity;
};

// Waits at most bound for the answer.
FileLook lookAtFile(const std::string& path, std::chrono::milliseconds bound);
// The same on the calling thread, however long it takes (for threads that
// may wait).
FileLook lookAtFileHere(const std::string& path);

// Why a look refuses the file, for the open's error; empty for a regular one.
std::string refusal(const FileLook& look);

}  // namespace media

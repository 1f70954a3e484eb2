/*
 * Keeps the old file as NAME.bak beside it, as a hard link or as a copy; either way the backup
 * gets its name only by a rename, so NAME.bak is whole whenever it exists under that name.
 * keepBackupBeside tries the link first when asked and copies only when the file system refuses
 * the link.
 */
#include "advplayer/playlist_file_backup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "advplayer/file_descriptor.h"
#include "advplayer/file_paths.h"
#include "advplayer/playlist_file_temporary.h"
#include "advplayer/playlist_file_write_steps.h"

namespace {

// A second name for the file itself: no byte is copied, and it works even
// for a file nobody may read.
bool linkBackup(const std::string& target, const std::string& backup, bool& linked) {
  const std::string link = folderPart(target) + "/." + namePart(backup) + ".link";
  ::unlink(link.c_str());  // left by a close that was killed
  linked = ::link(target.c_str(), link.c_str()) == 0;
  // A refusal by the file system returns true with `linked` false, so the caller copies instead;
  // any other error fails the backup.
  if (!linked) return errno == EPERM || errno == EXDEV || errno == EMLINK || errno == ENOTSUP;
  if (std::rename(link.c_str(), backup.c_str()) != 0) {
    ::unlink(link.c_str());
    return false;
  }
  // Flushes the folder so the rename that named the backup is on disk before the save goes on.
  return syncFolderOf(backup);
}

bool copyBackup(const std::string& target, const std::string& backup) {
  FileDescriptor from(::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!from.valid()) return false;
  Temporary temporary = makeTemporary(backup, false);
  if (temporary.made != Temporary::Made) return false;
  if (!copyFileRest(from.get(), temporary.fd.get()) || ::fsync(temporary.fd.get()) != 0 ||
      std::rename(temporary.name.c_str(), backup.c_str()) != 0) {
    ::unlink(temporary.name.c_str());
    return false;
  }
  return temporary.fd.close() && syncFolderOf(backup);
}

}  // namespace

bool keepBackupBeside(const std::string& target, BackupBy by) {
  const std::string backup = target + ".bak";
  if (by == BackupBy::Link) {
    bool linked = false;
    bool fine = linkBackup(target, backup, linked);
    if (linked || !fine) return fine;
  }
  return copyBackup(target, backup);
}

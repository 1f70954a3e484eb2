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
#include "advplayer/playlist_file_backup.h"
#include "advplayer/playlist_file_temporary.h"
#include "advplayer/playlist_file_write_steps.h"
#include "advplayer/playlist_format.h"
#include "advplayer/playlist_journal.h"

namespace {

// The temporary file takes over the old file's owner and permissions.
void keepAttributes(int fd, const struct stat& old) {
  if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
    // Only root or the owner may give a file away; it stays ours then.
  }
  ::fchmod(fd, old.st_mode & 07777);
}

// An existing target: a writable regular file that nobody holds locked, open
// for writing and locked by us until the new text has replaced it; `st` is
// the file locked, which its name still leads to.
FileDescriptor openOldTarget(const std::string& target, struct stat& st) {
  if (!S_ISREG(st.st_mode) || ::access(target.c_str(), W_OK) != 0) return FileDescriptor();
  FileDescriptor old =
      openLocked(target, O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, FileLock::Exclusive);
  if (!old.valid() || ::fstat(old.get(), &st) != 0 || !S_ISREG(st.st_mode)) return FileDescriptor();
  return old;
}

bool replaceThroughTemporary(const std::string& target, const struct stat* old,
                             const PlaylistText& text, Temporary& temporary) {
  if (old) keepAttributes(temporary.fd.get(), *old);
  bool written = writeAndFlush(temporary.fd.get(), text);
  if (!written || ::rename(temporary.name.c_str(), target.c_str()) != 0) {
    ::unlink(temporary.name.c_str());
    return false;
  }
  bool kept = temporary.fd.close();  // our lock on it ends only once it bears the target's name
  return syncFolderOf(target) && kept;
}

// Empties the target and writes the text into it, as the one way left; the
// journal holds the new text meanwhile (playlist_journal.h).
bool rewriteInPlace(const std::string& target, FileDescriptor& old, const PlaylistText& text) {
  Journal journal;
  if (!writeJournal(target, text, journal)) return false;
  if (!applyJournal(journal, old.get())) return false;  // the journal stays, for the next read
  removeJournal(journal);
  return old.close();  // our lock ends once the journal is gone
}

// The old file, locked: kept as NAME.bak when asked, then replaced through a
// temporary file, or rewritten in place.
bool replaceOld(const std::string& target, const struct stat& oldStat, FileDescriptor& old,
                const PlaylistText& text, bool backup) {
  // Other hard links would keep the old text under their names: they stay
  // one file with the target only if it is rewritten where it is.
  if (oldStat.st_nlink == 1) {
    Temporary temporary = makeTemporary(target, true);
    if (temporary.made == Temporary::Made) {
      if (backup && !keepBackupBeside(target, BackupBy::Link)) {
        ::unlink(temporary.name.c_str());
        return false;
      }
      bool replaced = replaceThroughTemporary(target, &oldStat, text, temporary);
      if (replaced) removeOldLeftovers(target);
      return replaced;
    }
    if (temporary.made == Temporary::Failed) return false;
  }
  if (backup && !keepBackupBeside(target, BackupBy::Copy)) return false;
  return rewriteInPlace(target, old, text);
}

bool writeTarget(const std::string& target, const PlaylistText& text, const KeepOldIf& keepOld) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    struct stat oldStat;
    if (::stat(target.c_str(), &oldStat) == 0) {
      FileDescriptor old = openOldTarget(target, oldStat);
      if (!old.valid()) return false;
      return replaceOld(target, oldStat, old, text, keepOld(FileStamp::of(oldStat)));
    }
    if (errno != ENOENT) return false;
    // A new file: saves of it take turns through the temporary file's lock.
    Temporary temporary = makeTemporary(target, false);
    if (temporary.made != Temporary::Made) return false;
    if (::stat(target.c_str(), &oldStat) == 0) {
      ::unlink(temporary.name.c_str());  // one that held it before us made the file: save over it
      continue;
    }
    bool replaced = replaceThroughTemporary(target, nullptr, text, temporary);
    if (replaced) removeOldLeftovers(target);
    return replaced;
  }
  return false;
}

bool endsWithM3u8(const std::string& path) {
  if (path.size() < 5) return false;
  std::string end = path.substr(path.size() - 5);
  for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return end == ".m3u8";
}

}  // namespace

bool writePlaylistFile(const std::string& path, const PathList& paths, OldFile oldFile,
                       const FileStamp* asRead) {
  return writePlaylistFile(path, paths, [oldFile, asRead](const FileStamp& locked) {
    return oldFile == OldFile::KeepAsBackup || (asRead != nullptr && !(locked == *asRead));
  });
}

bool writePlaylistFile(const std::string& path, const PathList& paths, const KeepOldIf& keepOld) {
  std::string target = resolveLinks(path);
  if (target.empty() || target.back() == '/') return false;
  try {
    if (endsWithM3u8(path)) {
      const std::string folder = absoluteFolderOf("./");
      return writeTarget(
          target, [&](const TextSink& sink) { return writeM3u8Text(paths, folder, sink); },
          keepOld);
    }
    return writeTarget(
        target, [&](const TextSink& sink) { return writePlaylistText(paths, sink); }, keepOld);
  } catch (const std::bad_alloc&) {
    return false;  // a name could not be made: nothing was touched
  }
}

/*
 * Makes the one temporary name ".NAME.tmp" beside a target and clears files left under the older
 * digit names. makeTemporary takes over an existing file only after locking it and checking that
 * the name still leads to the file it locked, and tries again, at most 20 times, when that name
 * moves or vanishes under it. removeOldLeftovers is called after a replace succeeds.
 */
#include "advplayer/playlist_file_temporary.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <memory>

#include "advplayer/file_lock.h"
#include "advplayer/file_paths.h"

namespace {

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether failing to open the temporary name means none can ever be made there.
bool cannotBeMade(int error) {
  return error == EACCES || error == EPERM || error == ENAMETOOLONG || error == ELOOP;
}

Temporary outcome(Temporary::Outcome made) {
  Temporary temporary;
  temporary.made = made;
  return temporary;
}

}  // namespace

Temporary makeTemporary(const std::string& target, bool targetExists) {
  const std::string name = folderPart(target) + "/." + namePart(target) + ".tmp";
  const int flags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  for (int attempt = 0; attempt < 20; ++attempt) {
    int fd = ::open(name.c_str(), flags | O_CREAT | O_EXCL, 0666);
    bool fresh = fd >= 0;
    // EEXIST means a leftover or a file another save is writing; it is opened without O_CREAT and
    // judged only after the lock below.
    if (!fresh && errno == EEXIST) fd = ::open(name.c_str(), flags);
    if (fd < 0) {
      if (errno == ENOENT) continue;  // the leftover was renamed away meanwhile
      return outcome(cannotBeMade(errno) ? Temporary::Impossible : Temporary::Failed);
    }
    Temporary temporary;
    temporary.fd = FileDescriptor(fd);
    if (!lockFile(fd, FileLock::Exclusive)) return outcome(Temporary::Failed);
    struct stat opened, named;
    if (::fstat(fd, &opened) != 0) return outcome(Temporary::Failed);
    // A save that held the lock may have renamed this file over its target meanwhile, so the name
    // now leads elsewhere or nowhere: try again.
    if (::lstat(name.c_str(), &named) != 0 || !sameFile(opened, named)) continue;
    if (!fresh) {
      if (!S_ISREG(opened.st_mode) || opened.st_nlink != 1 || opened.st_uid != ::geteuid()) {
        return outcome(Temporary::Impossible);  // not a leftover of ours
      }
      if (!targetExists) {
        ::unlink(name.c_str());
        continue;
      }
      if (::ftruncate(fd, 0) != 0) return outcome(Temporary::Failed);
    }
    temporary.made = Temporary::Made;
    temporary.name = name;
    return temporary;
  }
  return outcome(Temporary::Failed);
}

namespace {

bool isOldLeftoverName(const std::string& file, const std::string& prefix) {
  const std::string suffix = ".tmp";
  if (file.size() <= prefix.size() + suffix.size() || file.compare(0, prefix.size(), prefix) != 0 ||
      file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return false;
  }
  for (size_t i = prefix.size(); i < file.size() - suffix.size(); ++i) {
    // With prefix ".cur.lst.", ".cur.lst.12345.tmp" matches, while ".cur.lst.tmp", the current
    // temporary name, is too short, because at least one digit is needed.
    if (file[i] < '0' || file[i] > '9') return false;
  }
  return true;
}

void removeIfAbandoned(const std::string& path) {
  FileDescriptor fd(
      ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  struct stat st;
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      st.st_uid != ::geteuid() || std::time(nullptr) - st.st_mtime < 60 ||
      !lockFile(fd.get(), FileLock::Exclusive, std::chrono::milliseconds{0})) {
    return;
  }
  ::unlink(path.c_str());
}

}  // namespace

void removeOldLeftovers(const std::string& target) {
  const std::string folder = folderPart(target);
  std::string prefix(1, '.');  // built up: GCC 12 warns wrongly about "." + a temporary
  prefix += namePart(target);
  prefix += '.';
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (isOldLeftoverName(entry->d_name, prefix)) removeIfAbandoned(folder + "/" + entry->d_name);
  }
}

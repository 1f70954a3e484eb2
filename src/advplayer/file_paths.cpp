/*
 * Splits and resolves the paths that playlist files are read from and saved to. It also makes new
 * names durable: makeDurableFolders creates each missing folder and flushes it into its parent
 * through syncFolderOf. stillNamedBy compares device and inode numbers, so a name that now leads
 * to another file, or to none, fails the check.
 */
#include "advplayer/file_paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "advplayer/file_descriptor.h"

std::string folderPart(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string namePart(const std::string& path) {
  // With no '/', rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
  return path.substr(path.rfind('/') + 1);
}

std::string absoluteFolderOf(const std::string& path) {
  std::string folder = folderPart(path);
  if (folder.front() != '/') {
    char here[4096];
    if (::getcwd(here, sizeof here) == nullptr) return folder;
    folder = folder == "." ? std::string(here) : std::string(here) + "/" + folder;
  }
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // The root comes back as "", so appending "/" and a name gives "/name" rather than "//name".
  return folder == "/" ? "" : folder;
}

std::string resolveLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    // The buffer is one byte longer than st_size, so a result that fills it means the link changed
    // since lstat, and the path is refused.
    std::string link(static_cast<size_t>(st.st_size) + 1, '\0');
    ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
    if (length < 0 || static_cast<size_t>(length) >= link.size()) return "";
    link.resize(static_cast<size_t>(length));
    // A relative target counts from the link's own folder: a link "/m/a" to "b/c" leads to
    // "/m/b/c".
    path = link.front() == '/' ? link : folderPart(path) + "/" + link;
  }
  return "";
}

bool stillNamedBy(const std::string& path, int fd) {
  struct stat named, opened;
  return ::stat(path.c_str(), &named) == 0 && ::fstat(fd, &opened) == 0 &&
         named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

bool syncFolderOf(const std::string& path) {
  FileDescriptor folder(
      ::open(folderPart(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY));
  // A folder that may be written but not read cannot be opened to flush it;
  // some file systems have nothing to flush for a folder.
  if (!folder.valid()) return true;
  return ::fsync(folder.get()) == 0 || errno == EINVAL;
}

bool makeDurableFolders(const std::string& folder) {
  // The search starts past the leading '/', so for "/a/b" the parts are "/a" and then "/a/b".
  for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
    const std::string part = folder.substr(0, end);
    struct stat st;
    if (!part.empty() && ::stat(part.c_str(), &st) != 0) {
      // Made by another save meanwhile: it may not have flushed it yet.
      if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
      if (!syncFolderOf(part)) return false;
    }
    if (end == std::string::npos || end + 1 >= folder.size()) return true;
  }
}

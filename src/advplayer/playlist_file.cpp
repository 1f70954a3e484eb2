#include "advplayer/playlist_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string_view>
#include <utility>

#include "advplayer/playlist_format.h"

namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now and tells whether the close succeeded: on some file systems
  // a failed write is only reported here.
  bool close() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool readAll(int fd, std::string& text, size_t expected) {
  text.resize(expected + 1);  // one spare byte shows a file that has grown
  size_t filled = 0;
  for (;;) {
    if (filled == text.size()) text.resize(text.size() * 2);
    ssize_t got = ::read(fd, text.data() + filled, text.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    filled += static_cast<size_t>(got);
  }
  text.resize(filled);
  return true;
}

bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t put = ::write(fd, text.data(), text.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    text.remove_prefix(static_cast<size_t>(put));
  }
  return true;
}

std::string folderPart(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows symbolic links to the file a write should reach; "" on a loop.
std::string resolveLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string link(static_cast<size_t>(st.st_size) + 1, '\0');
    ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
    if (length < 0 || static_cast<size_t>(length) >= link.size()) return "";
    link.resize(static_cast<size_t>(length));
    path = link.front() == '/' ? link : folderPart(path) + "/" + link;
  }
  return "";
}

// Creates a new file beside the target; its mode is 0666 less the umask.
FileDescriptor createTemporary(const std::string& target, std::string& name) {
  static std::mt19937 names{std::random_device{}()};
  std::string folder = folderPart(target);
  std::string base = target.substr(target.rfind('/') + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = folder + "/." + base + "." + std::to_string(names() % 1000000000u) + ".tmp";
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return FileDescriptor(fd);
  }
  return FileDescriptor();
}

// The temporary file takes over the old file's owner and permissions.
void keepAttributes(int fd, const struct stat& old) {
  if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
    // Only root or the owner may give a file away; it stays ours then.
  }
  ::fchmod(fd, old.st_mode & 07777);
}

bool writeTemporary(int fd, const PathList& paths) {
  auto write = [fd](std::string_view piece) { return writeAll(fd, piece); };
  return writePlaylistText(paths, write) && ::fsync(fd) == 0;
}

}  // namespace

std::optional<PathList> readPlaylistFile(const std::string& path) {
  // O_NONBLOCK: opening a pipe by mistake must not hang the program.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  struct stat st;
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  if (::flock(fd.get(), LOCK_SH | LOCK_NB) != 0) return std::nullopt;
  std::string text;
  if (!readAll(fd.get(), text, static_cast<size_t>(st.st_size))) return std::nullopt;
  return parsePlaylistText(std::move(text));
}

bool writePlaylistFile(const std::string& path, const PathList& paths) {
  std::string target = resolveLinks(path);
  if (target.empty() || target.back() == '/') return false;

  // An existing target must be a writable regular file that nobody holds
  // locked; our lock on it lasts until the new file has replaced it.
  FileDescriptor old;
  struct stat oldStat;
  bool exists = ::stat(target.c_str(), &oldStat) == 0;
  if (exists) {
    if (!S_ISREG(oldStat.st_mode) || ::access(target.c_str(), W_OK) != 0) return false;
    old = FileDescriptor(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!old.valid() || ::flock(old.get(), LOCK_EX | LOCK_NB) != 0) return false;
  } else if (errno != ENOENT) {
    return false;
  }

  std::string temporary;
  FileDescriptor fd = createTemporary(target, temporary);
  if (!fd.valid()) return false;
  if (exists) keepAttributes(fd.get(), oldStat);
  bool written = writeTemporary(fd.get(), paths);
  written = fd.close() && written;
  if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

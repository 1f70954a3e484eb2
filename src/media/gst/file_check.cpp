#include "media/gst/file_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <memory>
#include <thread>

namespace media {

namespace {

FileIdentity identityOf(const struct stat& status) {
  return {status.st_dev, status.st_ino, static_cast<int64_t>(status.st_size),
          static_cast<int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

}  // namespace

// stat names the kind without opening; the open (which cannot wait: no FIFO
// gets this far, and O_NONBLOCK covers one swapped in meanwhile) proves that
// the file may be read, and fstat that it is still a regular one.
FileLook lookAtFileHere(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return {};
  if (!S_ISREG(status.st_mode)) return {FileLook::Found::NotRegular, {}};
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {};
  bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  close(fd);
  if (!regular) return {FileLook::Found::NotRegular, {}};
  return {FileLook::Found::Regular, identityOf(status)};
}

FileLook lookAtFile(const std::string& path, std::chrono::milliseconds bound) {
  auto answer = std::make_shared<std::promise<FileLook>>();
  std::future<FileLook> look = answer->get_future();
  std::thread([answer, path] { answer->set_value(lookAtFileHere(path)); }).detach();
  if (look.wait_for(bound) != std::future_status::ready) return {FileLook::Found::NoAnswer, {}};
  return look.get();
}

std::string refusal(const FileLook& look) {
  switch (look.found) {
    case FileLook::Found::Regular:
      return "";
    case FileLook::Found::NotRegular:
      return "not a regular file";
    case FileLook::Found::Unreadable:
      return "cannot be read";
    case FileLook::Found::NoAnswer:
      return "not ready in time";
  }
  return "cannot be read";
}

}  // namespace media

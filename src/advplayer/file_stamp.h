// What a file was when the program last looked: which file a name led to,
// and its size and change time, so a later look can tell that another
// program replaced or rewrote it meanwhile.
#pragma once

#include <sys/stat.h>

#include <string>

struct FileStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  struct timespec modified = {0, 0};

  static FileStamp of(const struct stat& st) {
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
  }
  // Through symbolic links; a name that leads nowhere has a stamp that does not exist.
  static FileStamp ofPath(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? of(st) : FileStamp();
  }
  bool sameFileAs(const FileStamp& other) const {
    return exists && other.exists && device == other.device && inode == other.inode;
  }
  bool operator==(const FileStamp& other) const {
    return exists == other.exists && (!exists || (sameFileAs(other) && size == other.size &&
                                                  modified.tv_sec == other.modified.tv_sec &&
                                                  modified.tv_nsec == other.modified.tv_nsec));
  }
};

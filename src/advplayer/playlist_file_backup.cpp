#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "advplayer/file_paths.h"
#include "advplayer/playlist_file.h"

bool keepPlaylistBackup(const std::string& path) {
  std::string target = resolveLinks(path);
  if (target.empty()) return false;
  struct stat st;
  if (::lstat(target.c_str(), &st) != 0) return errno == ENOENT;
  // Only a regular file is ever written over; anything else stays where it is.
  if (!S_ISREG(st.st_mode)) return true;
  // A rename keeps every byte, even of a file nobody may read, at once.
  if (std::rename(target.c_str(), (target + ".bak").c_str()) != 0) return false;
  syncFolderOf(target);
  return true;
}

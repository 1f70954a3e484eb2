// The playlist readers under a fuzzer. An input's first byte picks the
// file's name (and so, where the text does not say, its kind); the rest is
// the file. Besides the sanitizers' faults, an entry holding CR, LF or a 0
// byte aborts: a saved list would split there.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "advplayer/file_uri.h"
#include "advplayer/playlist_entry.h"
#include "advplayer/playlist_file.h"

namespace {

const char* const kNames[] = {"list.lst", "list.m3u", "list.m3u8", "list.pls", "list.xspf", "list"};

std::string folder() {
  static const std::string made = [] {
    char pattern[] = "/tmp/orvane-fuzz.XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    return std::string(pattern);
  }();
  return made;
}

void writeFile(const std::string& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) std::abort();
  while (!bytes.empty()) {
    ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote <= 0) std::abort();
    bytes.remove_prefix(static_cast<size_t>(wrote));
  }
  ::close(fd);
}

void checkEntries(const PlaylistFile& read) {
  for (size_t i = 0; i < read.paths.size(); ++i) {
    if (holdsLineBreakOrZero(read.paths[i])) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t choice = data[0] % (sizeof kNames / sizeof kNames[0]);
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  // One entry on its own, as the readers and the desktop's doors take it.
  std::string entry(bytes);
  const char* why = nullptr;
  size_t length = playlistEntryFileName(entry, choice % 2 == 0, entry.data(), &why);
  if (length != kRefused && holdsLineBreakOrZero({entry.data(), length})) std::abort();
  UriPath uri = pathFromFileUri(bytes);
  if (uri.problem == UriPath::None && holdsLineBreakOrZero(uri.path)) std::abort();

  // The whole file, read as Load reads it, playlists inside it included.
  const std::string path = folder() + "/" + kNames[choice];
  writeFile(path, bytes);
  PlaylistFile read = readPlaylistFile(path, NestedPlaylists::Expanded);
  checkEntries(read);
  return 0;
}

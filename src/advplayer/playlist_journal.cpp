#include "advplayer/playlist_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "advplayer/file_lock.h"
#include "advplayer/file_paths.h"
#include "advplayer/playlist_file_temporary.h"
#include "advplayer/playlist_file_write_steps.h"

namespace {

const std::string kMagic = "orvane journal ";

// "orvane journal LENGTH\nTARGET\n": the file the text belongs to.
std::string headerFor(const std::string& target) {
  return kMagic + std::to_string(target.size()) + "\n" + target + "\n";
}

std::string userDataFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') return std::string(data) + "/orvane";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/share/orvane";
  return "";
}

std::string hashOf(const std::string& text) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char byte : text) hash = (hash ^ byte) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}

// Where the journal of `target` may lie, in the order they are tried.
std::vector<std::string> journalNames(const std::string& target) {
  std::vector<std::string> names = {folderPart(target) + "/." + namePart(target) + ".journal"};
  std::string data = userDataFolder();
  if (!data.empty()) names.push_back(data + "/saving-" + hashOf(target) + ".journal");
  return names;
}

// Opens the journal `name` for `target` at its text; invalid when there is
// none, or it belongs to another file.
FileDescriptor openJournal(const std::string& name, const std::string& target) {
  FileDescriptor fd(::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st;
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return FileDescriptor();
  const std::string header = headerFor(target);
  std::string read(header.size(), '\0');
  if (::pread(fd.get(), read.data(), read.size(), 0) != static_cast<ssize_t>(read.size()) ||
      read != header || ::lseek(fd.get(), static_cast<off_t>(header.size()), SEEK_SET) < 0) {
    return FileDescriptor();
  }
  return fd;
}

}  // namespace

bool writeJournal(const std::string& target, const PlaylistText& text, Journal& journal) {
  for (const std::string& name : journalNames(target)) {
    makeDurableFolders(folderPart(name));  // the user's data folder may not exist yet
    Temporary temporary = makeTemporary(name, false);
    if (temporary.made == Temporary::Impossible) continue;
    if (temporary.made == Temporary::Failed) return false;
    const std::string header = headerFor(target);
    bool written = writeAndFlush(temporary.fd.get(),
                                 [&](const TextSink& sink) { return sink(header) && text(sink); });
    if (!written || ::rename(temporary.name.c_str(), name.c_str()) != 0 || !syncFolderOf(name)) {
      ::unlink(temporary.name.c_str());
      return false;
    }
    journal.name = name;
    journal.text = openJournal(name, target);
    return journal.text.valid();
  }
  return false;
}

// The new text goes over the old bytes, and the file is cut to its length
// after: blocks the file has are written again rather than freed and found
// anew, and the journal holds the whole text meanwhile.
bool applyJournal(Journal& journal, int fd) {
  const off_t start = ::lseek(journal.text.get(), 0, SEEK_CUR);
  struct stat st;
  if (start < 0 || ::fstat(journal.text.get(), &st) != 0) return false;
  return ::lseek(fd, 0, SEEK_SET) == 0 && copyFileRest(journal.text.get(), fd) &&
         ::ftruncate(fd, st.st_size - start) == 0 && ::fsync(fd) == 0;
}

// The folder is not flushed: a journal that comes back after a power cut
// only has its text, which the file already holds, written once more.
void removeJournal(const Journal& journal) {
  ::unlink(journal.name.c_str());
}

FileDescriptor finishInterruptedRewrite(const std::string& target) {
  if (target.empty()) return FileDescriptor();
  for (const std::string& name : journalNames(target)) {
    Journal journal{name, openJournal(name, target)};
    if (!journal.text.valid()) continue;
    FileDescriptor file =
        openLocked(target, O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, FileLock::Exclusive);
    if (!file.valid()) {
      if (!file.valid() && errno == ENOENT) return FileDescriptor();
      return std::move(journal.text);  // the file stays as it is; its new text is read from here
    }
    // A save that held the lock until now has finished and removed its journal.
    if (!stillNamedBy(name, journal.text.get())) return FileDescriptor();
    if (applyJournal(journal, file.get()) && file.close()) {
      removeJournal(journal);
      return FileDescriptor();
    }
    return openJournal(name,
                       target);  // the disk would not take it: the file is cut, the journal whole
  }
  return FileDescriptor();
}

#include "head/autosave_location.h"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

#include "advplayer/file_paths.h"
#include "forms/app_title.h"

namespace autosave {

namespace {

std::string withDelimiter(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string homeFolder() {
  std::string home = environment("HOME");
  if (!home.empty()) return home;
  const passwd* user = getpwuid(getuid());
  return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
}

std::string dataFolder(const Surroundings& s) {
  if (s.xdgDataHome.starts_with('/')) return withDelimiter(s.xdgDataHome) + "orvane/";
  if (s.home.starts_with('/')) return withDelimiter(s.home) + ".local/share/orvane/";
  return "";
}

bool mayAccess(const std::string& path, int mode) {
  return access((path.empty() ? "." : path.c_str()), mode) == 0;
}

}  // namespace

std::string folderFor(const Surroundings& s) {
  if (s.mayWriteBeside && !s.systemFolder) return s.executableFolder;
  const std::string data = dataFolder(s);
  return data.empty() ? s.executableFolder : data;
}

std::string readFolderFor(const Surroundings& s) {
  const std::string saves = folderFor(s);
  const bool readOnlyCopy = !s.systemFolder && !s.mayWriteBeside && s.mayReadBeside;
  return readOnlyCopy && !s.savedListExists ? s.executableFolder : saves;
}

bool isSystemFolder(std::string_view folder, std::string_view binFolder) {
  static constexpr std::array<std::string_view, 6> kSystem = {
      "/bin/", "/sbin/", "/usr/bin/", "/usr/sbin/", "/usr/local/bin/", "/usr/local/sbin/"};
  for (std::string_view system : kSystem) {
    if (folder == system) return true;
  }
  const std::string bin = withDelimiter(std::string(binFolder));
  return bin.starts_with('/') && folder.starts_with(bin);
}

Surroundings surroundingsOf(std::string_view executablePath) {
  Surroundings s;
  s.executableFolder = forms::folderOf(executablePath);
  const std::string besideList = s.executableFolder + "cur.lst";
  // access() asks with the real user's rights, the ones the save runs with.
  s.mayWriteBeside = mayAccess(s.executableFolder, W_OK) || mayAccess(besideList, W_OK);
  s.mayReadBeside = mayAccess(besideList, R_OK);
  s.systemFolder = isSystemFolder(s.executableFolder, ORVANE_INSTALL_BINDIR);
  s.xdgDataHome = environment("XDG_DATA_HOME");
  s.home = homeFolder();
  // Whether the saves' folder has a cur.lst is left to the start's read
  // (autosave_read.h): that folder may be on a mount that does not answer.
  // The executable's own folder is not: the program is read from there.
  return s;
}

void makeFolder(const std::string& folder) {
  makeDurableFolders(folder);
}

}  // namespace autosave

#include "head/autosave_location.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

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

}  // namespace

std::string folderFor(const Surroundings& s) {
  if (s.mayWriteBeside) return s.executableFolder;
  if (s.xdgDataHome.starts_with('/')) return withDelimiter(s.xdgDataHome) + "orvane/";
  if (s.home.starts_with('/')) return withDelimiter(s.home) + ".local/share/orvane/";
  return s.executableFolder;
}

Surroundings surroundingsOf(std::string_view executablePath) {
  Surroundings s;
  s.executableFolder = forms::folderOf(executablePath);
  // access() asks with the real user's rights, the ones the save runs with.
  const std::string folder = s.executableFolder.empty() ? "." : s.executableFolder;
  s.mayWriteBeside = access(folder.c_str(), W_OK) == 0 ||
                     access((s.executableFolder + "cur.lst").c_str(), W_OK) == 0;
  s.xdgDataHome = environment("XDG_DATA_HOME");
  s.home = homeFolder();
  return s;
}

void makeFolder(const std::string& folder) {
  std::error_code ignored;
  if (std::filesystem::is_directory(folder, ignored)) return;
  std::filesystem::create_directories(folder, ignored);
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, ignored);
}

}  // namespace autosave

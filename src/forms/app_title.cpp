/*
 * Both functions split a path at its last '/'.
 */
#include "forms/app_title.h"

namespace forms {

std::string folderOf(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string applicationTitle(std::string_view executablePath) {
  size_t slash = executablePath.rfind('/');
  std::string_view name =
      slash == std::string_view::npos ? executablePath : executablePath.substr(slash + 1);
  // With no '.', find gives npos and substr keeps the whole name; "/usr/bin/MyPlayer.bin" becomes
  // "MyPlayer", then "Myplayer" below.
  name = name.substr(0, name.find('.'));
  std::string title(name);
  for (size_t i = 1; i < title.size(); ++i) {
    if (title[i] >= 'A' && title[i] <= 'Z') title[i] = static_cast<char>(title[i] - 'A' + 'a');
  }
  return title;
}

}  // namespace forms

#pragma once

#include <string>
#include <string_view>

namespace forms {

// The folder part of a path, with its last '/' kept ("" when there is none).
std::string folderOf(std::string_view path);

// The title the program shows on its plain message boxes: the executable's
// file name without its folder and without everything from its first full
// stop on, the first letter as it is and every later letter in lower case.
std::string applicationTitle(std::string_view executablePath);

}  // namespace forms

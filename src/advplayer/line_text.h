// How a playlist entry reads in the list box.
#pragma once

#include <string>
#include <string_view>

// Everything after the path's last '/'; the whole path when it has none.
std::string_view fileNamePart(std::string_view path);

// "N. name" with N = index + 1 when numbered, else "name".
std::string playlistLineText(std::string_view path, int index, bool numbered);

// The main window's title, which task lists and window switchers show.
#pragma once

#include <string>
#include <string_view>

// "Orvane", or "<entry name> - Orvane" for the file that plays or is paused
// (`openFile` empty when none is).
std::string windowTitleFor(std::string_view openFile);

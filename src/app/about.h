#pragma once

#include <string>

// What the About item shows: the program, its version, and the libraries
// it runs on, as found at run time. GStreamer's and libpulse's versions come
// from the adapter modules of the executable at `executable`, loaded here if
// they are not yet; a module that cannot be loaded is named as missing.
std::string aboutText(const std::string& executable);

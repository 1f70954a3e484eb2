#pragma once

#include <string>

// What the About item shows: the program, its version, and the libraries
// it runs on, as found at run time.
std::string aboutText();

// Loads one of the program's adapter modules (the GStreamer and PulseAudio
// ones) and finds its entry. The executable links neither library: loading
// them with it made every start wait for their many libraries, which the window
// does not need, so they are loaded on a thread once the window shows.
//
// A module is looked for beside the executable (the build folder), then in
// the program's library folder of the tree the executable is installed in,
// then in that folder where the program was configured to be installed, so a
// copy of an installed executable elsewhere still finds its modules. Each is
// a folder of the program's own: no search path of the environment applies.
#pragma once

#include <string>
#include <vector>

namespace app {

// A module's second entry: the name and version of the library it adapts.
using ModuleVersion = std::string (*)();

// The folders a module is looked for in, in order, for this executable.
std::vector<std::string> moduleFolders(const std::string& executable);

// The entry named `entry` of the module `file`, loaded for the rest of the
// run; throws std::runtime_error saying what failed where it is not found.
void* moduleEntry(const std::string& executable, const std::string& file, const char* entry);

}  // namespace app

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

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace app {

// A module that is in none of the folders it is looked for in.
class ModuleNotFound : public std::runtime_error {
 public:
  ModuleNotFound(const std::string& what, std::string missingFile,
                 std::vector<std::string> lookedIn)
      : std::runtime_error(what), file(std::move(missingFile)), folders(std::move(lookedIn)) {}
  std::string file;
  std::vector<std::string> folders;
};

// The modules that could not be found, noted from the threads that load
// them, and told to the person once, in words, when a press first needs one:
// a copy of the executable alone shows its window and can do nothing else.
class MissingModules {
 public:
  // `task` says what the module does ("play files"), for the box.
  void note(const ModuleNotFound& missing, const std::string& task);
  // The box's text, the first time it is asked for while a module is
  // missing; empty otherwise.
  std::string textOnce();

 private:
  std::mutex mutex_;
  std::vector<std::string> files_;
  std::vector<std::string> tasks_;
  std::vector<std::string> folders_;
  bool told_ = false;
};

// A module's second entry: the name and version of the library it adapts.
using ModuleVersion = std::string (*)();

// The folders a module is looked for in, in order, for this executable.
std::vector<std::string> moduleFolders(const std::string& executable);

// The entry named `entry` of the module `file`, loaded for the rest of the
// run; throws ModuleNotFound where it is in no folder, std::runtime_error
// saying what failed where it cannot be loaded.
void* moduleEntry(const std::string& executable, const std::string& file, const char* entry);

}  // namespace app

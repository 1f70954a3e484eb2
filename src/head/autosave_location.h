// Where cur.lst lives. Beside the executable whenever the user may write in
// its folder (a copy in a home folder, a build folder) or may rewrite the
// cur.lst already there (it is then rewritten in place), except in a system
// folder for executables (/usr/bin, /usr/local/bin, the configured prefix's
// bin and anything within), where nobody's list belongs, root's neither.
// Elsewhere it is kept in the user's data folder, as XDG names it:
// $XDG_DATA_HOME/orvane/, by default ~/.local/share/orvane/. The choice is
// made once per run, so the start reads the file the close writes; a copy on
// a read-only medium is the one exception (see readFolderFor).
#pragma once

#include <string>
#include <string_view>

namespace autosave {

// What the choice depends on, read from the running system.
struct Surroundings {
  std::string executableFolder;  // with its trailing delimiter
  bool mayWriteBeside = false;   // the executable's folder, or the cur.lst in it
  std::string xdgDataHome;       // empty when unset
  std::string home;              // empty when unknown
  bool systemFolder = false;     // the executable's folder is one for the system's programs
  bool mayReadBeside = false;    // a cur.lst beside the executable may be read
  bool savedListExists = false;  // a cur.lst in the folder chosen for the saves (autosave_read.h)
};

// The folder cur.lst is saved in, with its trailing delimiter. A relative
// XDG_DATA_HOME is ignored, as XDG says; with no usable data folder at all
// the executable's folder stays the place (and its save then fails aloud).
std::string folderFor(const Surroundings& surroundings);

// The folder the start reads cur.lst from: the saves' folder, except while
// that has no cur.lst yet and the executable (not a system one) has a cur.lst
// beside it that it may read but not write: a copy on a read-only medium
// shows its own list, and its first close writes it to the data folder,
// which is read first from then on.
std::string readFolderFor(const Surroundings& surroundings);

// Whether `folder` (with its trailing delimiter) is /usr/bin, /usr/local/bin,
// another of the system's folders for programs, or lies within `binFolder`,
// the bin folder of the prefix the program was configured for.
bool isSystemFolder(std::string_view folder, std::string_view binFolder);

// The surroundings of the running executable, all but savedListExists.
Surroundings surroundingsOf(std::string_view executablePath);

// Makes `folder` and its missing parents (mode 0700, as XDG asks for data
// folders), each flushed to disk, so a save can go there and a power cut
// after it keeps the folders. A failure is left to the save to report.
void makeFolder(const std::string& folder);

}  // namespace autosave

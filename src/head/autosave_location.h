// Where cur.lst lives. Beside the executable whenever the user may write in
// its folder (a copy in a home folder, a build folder) or may rewrite the
// cur.lst already there (it is then rewritten in place); an installed copy
// (/usr/bin) keeps it in the user's data folder instead, as XDG names it:
// $XDG_DATA_HOME/orvane/, by default ~/.local/share/orvane/. The choice is
// made once per run, so the start reads the file the close writes.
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
};

// The folder cur.lst goes in, with its trailing delimiter. A relative
// XDG_DATA_HOME is ignored, as XDG says; with no usable data folder at all
// the executable's folder stays the place (and its save then fails aloud).
std::string folderFor(const Surroundings& surroundings);

// The surroundings of the running executable.
Surroundings surroundingsOf(std::string_view executablePath);

// Makes `folder` and its missing parents (mode 0700, as XDG asks for data
// folders) so a save can go there. A failure is left to the save to report.
void makeFolder(const std::string& folder);

}  // namespace autosave

// The old file kept as NAME.bak beside it before a save replaces it, made
// without ever removing the file: a kill at any moment leaves the file
// whole under its own name, and NAME.bak whole too once it bears that name.
#pragma once

#include <string>

enum class BackupBy {
  Link,  // a second name for the old file, which the save then renames a new one over
  Copy,  // a copy, for a file that the save rewrites where it is
};

// Keeps `target` (links resolved; a regular file) as `target.bak`,
// replacing an older one. A link falls back to a copy where the file
// system has no hard links.
bool keepBackupBeside(const std::string& target, BackupBy by);

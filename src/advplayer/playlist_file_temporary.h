// The temporary file a save writes before it renames it over the target.
//
// Each target has one temporary name, ".NAME.tmp" beside it. A save that was
// killed leaves it behind, and the next save takes it over. A save holds an
// exclusive lock on its temporary file from before it writes a byte until
// after the rename, and takes one over only when it holds that lock and the
// name still leads to the file it locked: so no save ever touches a temporary
// file that another running save still writes.
#pragma once

#include <string>

#include "advplayer/file_descriptor.h"

struct Temporary {
  enum Outcome {
    Made,        // `fd` is open for writing, empty and locked; `name` is its path
    Impossible,  // none can be made beside the target (folder, name length, a stranger's file)
    Failed,      // the disk, or a save that does not finish
  } made = Failed;
  std::string name;
  FileDescriptor fd;
};

// `targetExists`: the new file will take the old one's attributes; otherwise
// a leftover is made anew, so a new target gets the usual permissions.
Temporary makeTemporary(const std::string& target, bool targetExists);

// Removes what saves of earlier versions left when they were killed: files
// named ".NAME.<digits>.tmp" beside the target, ours, not written for a minute
// and not locked by anyone.
void removeOldLeftovers(const std::string& target);

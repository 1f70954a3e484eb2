// Paths as the playlist files' reading and writing meet them.
#pragma once

#include <string>

// The folder part of a path: "." for a bare name, "/" for a name at the root.
std::string folderPart(const std::string& path);
std::string namePart(const std::string& path);

// The folder part made absolute from the working folder, without a trailing '/'.
std::string absoluteFolderOf(const std::string& path);

// Follows symbolic links to the file a write should reach; "" on a loop.
std::string resolveLinks(std::string path);

// Whether `path` still leads to the open file `fd` (through symbolic links).
bool stillNamedBy(const std::string& path, int fd);

// Flushes the folder that holds `path` to disk, so that a name just made
// there (a rename, a new file) survives a power cut.
bool syncFolderOf(const std::string& path);

// Makes `folder` and the parents it lacks (mode 0700, as XDG asks of data
// folders), flushing each new one into its parent: a power cut after a save
// into a new folder would otherwise take the folder's name, and the save
// with it. False when a folder cannot be made.
bool makeDurableFolders(const std::string& folder);

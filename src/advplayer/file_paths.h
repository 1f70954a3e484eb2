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

// Flushes the folder that holds `path` to disk, so that a name just made
// there (a rename, a new file) survives a power cut.
bool syncFolderOf(const std::string& path);

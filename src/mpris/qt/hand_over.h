// One player per session: a start of the program that finds a player of
// the same user on the session bus hands it its items (or asks it only to
// raise its window) and ends, before any window or device of its own is
// made. With --new-instance, without a session bus or without a player on
// it, the start goes on as its own player.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mpris::qt {

// The program's arguments as items for the running player, all file URIs:
// URIs as given, other items as paths made absolute against `workingFolder`
// (a URI carries any bytes of a name, where a bus string must be UTF-8).
std::vector<std::string> handOverItems(const std::vector<std::string>& arguments,
                                       const std::string& workingFolder);

// The exit status of this start when a running player took its items;
// none when this start is to be the player.
std::optional<int> handOverToRunningPlayer(int argc, char** argv);

}  // namespace mpris::qt

// One player per session. A start claims the player's name on the session
// bus before anything else that can wait, in one step at the bus
// (RequestName without queueing), so of any number of starts at the same
// moment exactly one gets it. That one is the player; every other hands its
// items (or, with none, a request to raise the window) to it, waiting a
// while for a player that is still starting to take them, tells on standard
// error what the player refused of them and why, and ends: with status 1
// when it gave items and none could be added, else 0. With
// --new-instance, or without a session bus, the start is a player of its own.
#pragma once

#include <QDBusConnection>
#include <optional>
#include <string>
#include <vector>

namespace mpris::qt {

// The program's arguments that name items (not the options, not empty ones).
std::vector<std::string> givenItems(const std::vector<std::string>& arguments);

// The program's arguments as items for the running player, all URIs:
// URIs as given, other items as paths made absolute against `workingFolder`
// (a URI carries any bytes of a name, where a bus string must be UTF-8).
std::vector<std::string> handOverItems(const std::vector<std::string>& arguments,
                                       const std::string& workingFolder);

struct BusStart {
  // Set when this start is not the player: it ends with this status.
  std::optional<int> exitStatus;
  // The player's connection, holding the player's name; none when the name
  // was not claimed (--new-instance, no bus).
  std::optional<QDBusConnection> bus;
};

// Never starts a bus; without QCoreApplication (none is made yet).
BusStart startOnBus(int argc, char** argv);

}  // namespace mpris::qt

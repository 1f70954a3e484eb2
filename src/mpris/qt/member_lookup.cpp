/*
 * Decides which interface a method call is meant for, using only the fixed kMembers table. The
 * object and its queue route each call by the result. isQuick then sorts a resolved call into
 * readings, served every turn, or requests, served one per turn.
 */
#include "mpris/qt/member_lookup.h"

#include <QStringList>
#include <iterator>

#include "mpris/qt/player_properties.h"

namespace mpris::qt {
namespace {

struct Member {
  const char* interface;
  const char* name;
};

// Every method of the object, as its introspection lists them.
constexpr Member kMembers[] = {
    {"org.freedesktop.DBus.Introspectable", "Introspect"},
    {"org.freedesktop.DBus.Peer", "Ping"},
    {"org.freedesktop.DBus.Peer", "GetMachineId"},
    {"org.freedesktop.DBus.Properties", "Get"},
    {"org.freedesktop.DBus.Properties", "GetAll"},
    {"org.freedesktop.DBus.Properties", "Set"},
    {kRootInterface, "Raise"},
    {kRootInterface, "Quit"},
    {kPlayerInterface, "Next"},
    {kPlayerInterface, "Previous"},
    {kPlayerInterface, "Pause"},
    {kPlayerInterface, "PlayPause"},
    {kPlayerInterface, "Stop"},
    {kPlayerInterface, "Play"},
    {kPlayerInterface, "Seek"},
    {kPlayerInterface, "SetPosition"},
    {kPlayerInterface, "OpenUri"},
    {kSessionInterface, "Open"},
};

const QString kUnknownMethod = QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");

}  // namespace

CallTarget callTarget(const QDBusMessage& message) {
  const QString given = message.interface();
  const QString name = message.member();
  QStringList having;
  // Collects every interface that has a method of this name: "Get" yields only the Properties
  // interface, "Ping" only Peer.
  for (const Member& member : kMembers) {
    if (name == QLatin1String(member.name)) having << QString::fromLatin1(member.interface);
  }
  if (!given.isEmpty()) {
    // When the call names an interface, that interface must have the method; a matching name
    // elsewhere does not count.
    if (having.contains(given)) return {given, {}, {}};
    return {{}, kUnknownMethod, "No method " + name + " in " + given};
  }
  // Without an interface, a single owner decides: "Seek" resolves to the Player interface.
  if (having.size() == 1) return {having.front(), {}, {}};
  // A name found in no interface gets UnknownMethod, with the name in the text.
  if (having.isEmpty()) return {{}, kUnknownMethod, "No method " + name};
  return {{}, kUnknownMethod, name + " is in " + having.join(", ") + ": name the interface"};
}

bool isQuick(const CallTarget& target, const QString& member) {
  // Get and GetAll are readings; Set changes state, so it waits as a request.
  if (target.interface == "org.freedesktop.DBus.Properties") return member != "Set";
  // Root and Player methods are never quick, so each one takes a turn of its own.
  return target.interface == "org.freedesktop.DBus.Introspectable" ||
         target.interface == "org.freedesktop.DBus.Peer" || target.interface == kSessionInterface;
}

}  // namespace mpris::qt

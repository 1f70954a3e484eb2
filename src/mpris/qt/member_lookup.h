// Which interface a call means. D-Bus makes a method
// call's INTERFACE field optional: without it the method's name decides,
// and a name that more than one interface of the object has is an error.
#pragma once

#include <QDBusMessage>
#include <QString>

namespace mpris::qt {

struct CallTarget {
  QString interface;  // empty when the call names nothing the object has
  QString errorName;  // set when the name alone cannot decide (or names nothing)
  QString errorText;
};

CallTarget callTarget(const QDBusMessage& message);

// Readings, and a second start's items (which only wait in the player):
// cheap, answered in every turn, even while the player is busy.
bool isQuick(const CallTarget& target, const QString& member);

}  // namespace mpris::qt

// The player's object on the bus, /org/mpris/MediaPlayer2: both MPRIS 2
// interfaces, their properties and introspection, answered by hand (a
// virtual object), so that every call can be refused with a D-Bus error;
// and the player's own org.orvane.Session1, through which a second start
// of the program hands over its items.
//
// Every message is handled on the user-interface thread, one at a time. A
// request (a method, setting a property) is refused while a box, dialog,
// menu or modal window of the player is open, so it never runs under one;
// otherwise it is answered first and then run through the dispatch point,
// where clicks run, so a box the command opens does not hold the caller.
// Readings are answered at any time.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <functional>
#include <string>
#include <vector>

#include "mpris/media_controls.h"

namespace mpris::qt {

struct WindowRequests {
  std::function<void()> quit;   // close the main window as its exit zone does
  std::function<void()> raise;  // show the main window, restored if minimised
  std::function<void(const std::vector<std::string>&)> open;  // a second start's items
};

class MprisObject : public QDBusVirtualObject {
 public:
  MprisObject(MediaControls& controls, WindowRequests window);

  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

 private:
  // A request checked and ready to run, or the error that refuses it.
  struct Request {
    std::function<void()> run;
    QString errorName;
    QString errorText;
  };

  void handle(const QDBusMessage& message, QDBusConnection connection);
  Request method(const QDBusMessage& message);
  Request setProperty(const QDBusMessage& message);
  Request open(const QDBusMessage& message);
  QDBusMessage readProperties(const QDBusMessage& message);

  MediaControls& controls_;
  WindowRequests window_;
};

}  // namespace mpris::qt

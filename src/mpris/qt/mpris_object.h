// The player's object on the bus, /org/mpris/MediaPlayer2: both MPRIS 2
// interfaces, their properties and introspection, answered by hand (a
// virtual object), so that every call can be refused with a D-Bus error;
// and the player's own org.orvane.Session1, through which a second start
// of the program hands over its items.
//
// Every message is handled on the user-interface thread, one at a time. A
// request (a method, setting a property) is refused while the player is
// busy (a box, dialog, menu or modal window of it is open), so it never
// runs under one; otherwise it is answered first and then run through the
// dispatch point, where clicks run. Readings are answered at any time. A
// second start's items are taken whenever the player is free, never refused
// for a box; its call is answered once they are taken, or at once, saying
// they wait, while a box is open (see open_reply.h). A call without an
// interface field goes where its name says.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "head/player.h"
#include "mpris/media_controls.h"
#include "mpris/qt/call_queue.h"
#include "mpris/qt/member_lookup.h"

namespace mpris::qt {

class MprisObject : public QDBusVirtualObject {
 public:
  MprisObject(MediaControls& controls, head::Player& player);

  QString introspect(const QString& path) const override;
  // From the bus's thread: the call waits its turn (see CallQueue), or is
  // refused at once when too many wait.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

 private:
  // A request checked and ready to run, or the error that refuses it.
  struct Request {
    Request(std::function<void()> toRun, QString error = {}, QString text = {},
            std::string file = {})
        : run(std::move(toRun)),
          errorName(std::move(error)),
          errorText(std::move(text)),
          fileToTry(std::move(file)) {}
    std::function<void()> run;
    QString errorName;
    QString errorText;
    std::string fileToTry;  // OpenUri: tried before it runs
    // Next, Previous: the file the request will open, made ready before it runs.
    std::function<std::string()> fileAhead;
  };

  void takeTurn();
  void askTurn();
  void finishRequest();
  void trimSoon();
  bool serve(const Call& call);  // true: the request is still under way
  QDBusMessage read(const QDBusMessage& message, const QString& interface);
  Request method(const QDBusMessage& message, const QString& interface);
  Request setProperty(const QDBusMessage& message);
  void open(const QDBusMessage& message, QDBusConnection connection);
  Request openUri(const QDBusMessage& message);
  void tryThenOpen(const QDBusMessage& message, QDBusConnection connection,
                   const std::string& path);
  void readyThenRun(const QDBusMessage& message, QDBusConnection connection,
                    const std::string& path, std::function<void()> run);
  QDBusMessage readProperties(const QDBusMessage& message);

  MediaControls& controls_;
  head::Player& player_;
  CallQueue calls_;
  bool handOversArrived_ = false;
  std::atomic<bool> trimPosted_ = false;
};

}  // namespace mpris::qt

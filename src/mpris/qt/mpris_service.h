// The desktop's media controls: the player on the session bus as
// org.mpris.MediaPlayer2.orvane (org.mpris.MediaPlayer2.orvane.instance<pid>
// when another player holds that name), serving /org/mpris/MediaPlayer2.
//
// A player whose start claimed the name (mpris/qt/hand_over.h) serves its
// object on that connection from its making, before the window's first box;
// one started with --new-instance joins the bus on a thread of its own, so
// the window never waits for it; with no session bus the player goes on
// exactly as before, silently.
// The player tells its watchers of its changes as they happen
// (head::Player::watch); each burst of them is posted once and turned into
// PropertiesChanged and Seeked signals in one later turn of the event loop,
// so the signals cost no timer and no wake-up of their own.
#pragma once

#include <QDBusConnection>
#include <memory>
#include <optional>
#include <thread>

#include "head/player.h"
#include "mpris/media_controls.h"
#include "mpris/qt/mpris_object.h"

namespace mpris::qt {

class MprisService {
 public:
  // `claimed`: the connection that holds the player's name, if the start got it.
  MprisService(head::Player& player, std::optional<QDBusConnection> claimed);
  ~MprisService();
  MprisService(const MprisService&) = delete;
  MprisService& operator=(const MprisService&) = delete;

 private:
  void connected(QDBusConnection connection, bool nameHeld);
  void requestName(const QString& name, bool instanceIfTaken);
  void changed();
  void seeked();
  void publish();

  head::Player& player_;
  MediaControls controls_;
  std::unique_ptr<MprisObject> object_;
  head::Player::Watch watch_;
  std::thread joining_;
  std::optional<QDBusConnection> bus_;
  PlayerState published_;
  bool publishPosted_ = false;
  bool seekedPending_ = false;
};

// Where the session bus is: DBUS_SESSION_BUS_ADDRESS, else the user's bus
// socket in XDG_RUNTIME_DIR; empty when there is none. A bus is never
// started for the player (no autolaunch).
QString sessionBusAddress();

// The name of the player's own connection to the session bus.
inline const QString kPlayerConnection = QStringLiteral("orvane-media-controls");

}  // namespace mpris::qt

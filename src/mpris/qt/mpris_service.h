// The desktop's media controls: the player on the session bus as
// org.mpris.MediaPlayer2.orvane (org.mpris.MediaPlayer2.orvane.instance<pid>
// when another player holds that name), serving /org/mpris/MediaPlayer2.
//
// The bus is joined on a thread of its own, so the window never waits for
// it; with no session bus the player goes on exactly as before, silently.
// The player tells of its changes as they happen (head::Player::OnChanged
// and OnSeeked); each burst of them is posted once and turned into
// PropertiesChanged and Seeked signals in one later turn of the event loop,
// so the signals cost no timer and no wake-up of their own.
#pragma once

#include <QDBusConnection>
#include <memory>
#include <optional>
#include <thread>

#include "forms/qt/form_window.h"
#include "forms/qt/qt_platform.h"
#include "head/player.h"
#include "mpris/media_controls.h"
#include "mpris/qt/mpris_object.h"

namespace mpris::qt {

class MprisService {
 public:
  MprisService(head::Player& player, forms::qt::QtPlatform& platform,
               forms::qt::FormWindow& window);
  ~MprisService();
  MprisService(const MprisService&) = delete;
  MprisService& operator=(const MprisService&) = delete;

 private:
  void connected(QDBusConnection connection);
  void requestName(const QString& name, bool instanceIfTaken);
  void changed();
  void seeked();
  void publish();

  head::Player& player_;
  MediaControls controls_;
  std::unique_ptr<MprisObject> object_;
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

}  // namespace mpris::qt

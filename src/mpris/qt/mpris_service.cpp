/*
 * Puts the player on the session bus. It registers the object first and then asks for the name,
 * either on the connection the start already holds or on one that a background thread opens. Once
 * the object is registered, the player's change and seek notices are gathered into one queued
 * publish per burst. Each publish compares the last published state with the current one, sends
 * PropertiesChanged for what differs, and sends Seeked if a seek was seen.
 */
#include "mpris/qt/mpris_service.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>

#include "forms/dispatch.h"
#include "mpris/qt/player_properties.h"

namespace mpris::qt {
// Only a socket counts at XDG_RUNTIME_DIR/bus; a missing runtime directory, a failed stat or any
// other kind of file gives an empty address, which the constructor takes as no bus.
QString sessionBusAddress() {
  QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
  if (!address.isEmpty()) return address;
  QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (runtime.isEmpty()) return {};
  QByteArray socketPath = QFile::encodeName(runtime + "/bus");
  struct stat info;
  if (stat(socketPath.constData(), &info) != 0 || !S_ISSOCK(info.st_mode)) return {};
  return "unix:path=" + runtime + "/bus";
}

MprisService::MprisService(head::Player& player, std::optional<QDBusConnection> claimed)
    : player_(player), controls_(player) {
  object_ = std::make_unique<MprisObject>(controls_, player);
  // A start that already holds the name registers at once, on this thread, and asks for no name.
  if (claimed) {
    connected(*claimed, true);
    return;
  }
  QString address = sessionBusAddress();
  if (address.isEmpty()) return;
  // connectToBus may block, so it runs here; the connection reaches connected() through a call
  // queued on object_, so it is registered on the object's thread.
  joining_ = std::thread([this, address] {
    QDBusConnection connection = QDBusConnection::connectToBus(address, kPlayerConnection);
    if (!connection.isConnected()) return;  // no bus there: nothing to show the controls on
    QMetaObject::invokeMethod(
        object_.get(), [this, connection] { connected(connection, false); }, Qt::QueuedConnection);
  });
}

MprisService::~MprisService() {
  // Joined first, so the thread's lambda, which captures this, has ended before any member goes.
  if (joining_.joinable()) joining_.join();
  watch_ = {};
  if (bus_) bus_->unregisterObject(kObjectPath);
  object_.reset();  // and with it whatever was posted to it
  QDBusConnection::disconnectFromBus(kPlayerConnection);
}

// On the user-interface thread, once the bus is there: the object first, so
// a client that sees the name appear finds the object behind it.
void MprisService::connected(QDBusConnection connection, bool nameHeld) {
  bus_ = connection;
  // If the path cannot be registered the service stays silent: no watch is taken and no name is
  // asked for.
  if (!bus_->registerVirtualObject(kObjectPath, object_.get())) return;
  // published_ starts from the current state, so the first publish sends only what changes after
  // this.
  published_ = controls_.state();
  watch_ = player_.watch({[this] { changed(); }, [this] { seeked(); }});
  if (!nameHeld) requestName(kBusName, true);
}

void MprisService::requestName(const QString& name, bool instanceIfTaken) {
  // The D-Bus RequestName flag and reply codes: the request fails at once instead of waiting in
  // line for the name.
  constexpr uint kDoNotQueue = 4;
  constexpr uint kPrimaryOwner = 1;
  QDBusMessage call = QDBusMessage::createMethodCall(
      "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName");
  call << name << kDoNotQueue;
  // The watcher is a child of object_ and the lambda uses it as context, so an answer that comes
  // after the object is gone is never handled.
  auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(call), object_.get());
  QObject::connect(
      watcher, &QDBusPendingCallWatcher::finished, object_.get(), [this, watcher, instanceIfTaken] {
        watcher->deleteLater();
        QDBusPendingReply<uint> reply = *watcher;
        // An error or any reply but primary owner counts as taken; then the name with the process
        // id is tried once, e.g. pid 4242 asks for org.mpris.MediaPlayer2.orvane.instance4242,
        // with instanceIfTaken false so it is not tried again.
        if (!reply.isError() && reply.value() == kPrimaryOwner) return;
        if (instanceIfTaken) {
          requestName(QString(kBusName) + ".instance" + QString::number(getpid()), false);
        }
      });
}

void MprisService::changed() {
  // The first notice of a burst posts; later ones before publish runs add nothing.
  if (publishPosted_) return;
  publishPosted_ = true;
  QMetaObject::invokeMethod(
      object_.get(), [this] { forms::dispatch([this] { publish(); }); }, Qt::QueuedConnection);
}

void MprisService::seeked() {
  // Set before changed(), so a seek that finds a publish already posted is still sent by it.
  seekedPending_ = true;
  changed();
}

void MprisService::publish() {
  // Cleared first, so any notice from here on posts another publish.
  publishPosted_ = false;
  PlayerState now = controls_.state();
  QVariantMap changes = changedPlayerProperties(published_, now);
  published_ = now;
  if (!changes.isEmpty()) {
    QDBusMessage signal = QDBusMessage::createSignal(kObjectPath, "org.freedesktop.DBus.Properties",
                                                     "PropertiesChanged");
    // The arguments PropertiesChanged defines: the interface, the changed values, and an empty
    // list of invalidated names.
    signal << QString(kPlayerInterface) << changes << QStringList();
    bus_->send(signal);
  }
  if (seekedPending_) {
    seekedPending_ = false;
    QDBusMessage signal = QDBusMessage::createSignal(kObjectPath, kPlayerInterface, "Seeked");
    // The position is read at publish time, not at the seek.
    signal << static_cast<qlonglong>(controls_.positionMicroseconds());
    bus_->send(signal);
  }
}

}  // namespace mpris::qt

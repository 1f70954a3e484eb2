#include "mpris/qt/mpris_object.h"

#include <QApplication>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QThread>
#include <cmath>
#include <exception>

#include "advplayer/file_uri.h"
#include "forms/dispatch.h"
#include "mpris/media_types.h"
#include "mpris/qt/player_properties.h"

namespace mpris::qt {
namespace {

const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kIntrospectable = QStringLiteral("org.freedesktop.DBus.Introspectable");
const QString kInvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
const QString kUnknownMethod = QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");
const QString kNotSupported = QStringLiteral("org.freedesktop.DBus.Error.NotSupported");
const QString kReadOnly = QStringLiteral("org.freedesktop.DBus.Error.PropertyReadOnly");
const QString kFailed = QStringLiteral("org.freedesktop.DBus.Error.Failed");
const QString kBusy = QStringLiteral("org.mpris.MediaPlayer2.orvane.Error.Busy");

const char kInterfaces[] = R"(<interface name="org.freedesktop.DBus.Introspectable">
  <method name="Introspect"><arg name="xml_data" type="s" direction="out"/></method>
</interface>
<interface name="org.freedesktop.DBus.Peer">
  <method name="Ping"/>
  <method name="GetMachineId"><arg name="machine_uuid" type="s" direction="out"/></method>
</interface>
<interface name="org.freedesktop.DBus.Properties">
  <method name="Get">
    <arg name="interface_name" type="s" direction="in"/>
    <arg name="property_name" type="s" direction="in"/>
    <arg name="value" type="v" direction="out"/>
  </method>
  <method name="GetAll">
    <arg name="interface_name" type="s" direction="in"/>
    <arg name="properties" type="a{sv}" direction="out"/>
  </method>
  <method name="Set">
    <arg name="interface_name" type="s" direction="in"/>
    <arg name="property_name" type="s" direction="in"/>
    <arg name="value" type="v" direction="in"/>
  </method>
  <signal name="PropertiesChanged">
    <arg name="interface_name" type="s"/>
    <arg name="changed_properties" type="a{sv}"/>
    <arg name="invalidated_properties" type="as"/>
  </signal>
</interface>
<interface name="org.mpris.MediaPlayer2">
  <method name="Raise"/>
  <method name="Quit"/>
  <property name="CanQuit" type="b" access="read"/>
  <property name="CanRaise" type="b" access="read"/>
  <property name="HasTrackList" type="b" access="read"/>
  <property name="Identity" type="s" access="read"/>
  <property name="DesktopEntry" type="s" access="read"/>
  <property name="SupportedUriSchemes" type="as" access="read"/>
  <property name="SupportedMimeTypes" type="as" access="read"/>
</interface>
<interface name="org.mpris.MediaPlayer2.Player">
  <method name="Next"/>
  <method name="Previous"/>
  <method name="Pause"/>
  <method name="PlayPause"/>
  <method name="Stop"/>
  <method name="Play"/>
  <method name="Seek"><arg name="Offset" type="x" direction="in"/></method>
  <method name="SetPosition">
    <arg name="TrackId" type="o" direction="in"/>
    <arg name="Position" type="x" direction="in"/>
  </method>
  <method name="OpenUri"><arg name="Uri" type="s" direction="in"/></method>
  <signal name="Seeked"><arg name="Position" type="x"/></signal>
  <property name="PlaybackStatus" type="s" access="read"/>
  <property name="LoopStatus" type="s" access="readwrite"/>
  <property name="Rate" type="d" access="readwrite"/>
  <property name="Shuffle" type="b" access="readwrite"/>
  <property name="Metadata" type="a{sv}" access="read"/>
  <property name="Volume" type="d" access="readwrite"/>
  <property name="Position" type="x" access="read">
    <annotation name="org.freedesktop.DBus.Property.EmitsChangedSignal" value="false"/>
  </property>
  <property name="MinimumRate" type="d" access="read"/>
  <property name="MaximumRate" type="d" access="read"/>
  <property name="CanGoNext" type="b" access="read"/>
  <property name="CanGoPrevious" type="b" access="read"/>
  <property name="CanPlay" type="b" access="read"/>
  <property name="CanPause" type="b" access="read"/>
  <property name="CanSeek" type="b" access="read"/>
  <property name="CanControl" type="b" access="read">
    <annotation name="org.freedesktop.DBus.Property.EmitsChangedSignal" value="const"/>
  </property>
</interface>
<interface name="org.orvane.Session1">
  <method name="Open"><arg name="Items" type="as" direction="in"/></method>
</interface>
)";

// A box, a dialog, a menu or the instruction window holds the user's
// attention and its own event loop: nothing of the player runs under it.
bool modalOpen() {
  return QApplication::activeModalWidget() || QApplication::activePopupWidget();
}

}  // namespace

MprisObject::MprisObject(MediaControls& controls, WindowRequests window)
    : controls_(controls), window_(std::move(window)) {}

QString MprisObject::introspect(const QString&) const {
  return QString::fromLatin1(kInterfaces);
}

bool MprisObject::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
  if (QThread::currentThread() != thread()) {
    QMetaObject::invokeMethod(
        this, [this, message, connection] { handle(message, connection); }, Qt::QueuedConnection);
  } else {
    handle(message, connection);
  }
  return true;
}

void MprisObject::handle(const QDBusMessage& message, QDBusConnection connection) {
  const QString interface = message.interface();
  if (interface == kIntrospectable && message.member() == "Introspect") {
    QString xml = "<node>\n" + introspect(message.path()) + "</node>\n";
    connection.send(message.createReply(xml));
    return;
  }
  if (interface == kProperties && message.member() != "Set") {
    connection.send(readProperties(message));
    return;
  }
  Request request = interface == kProperties ? setProperty(message) : this->method(message);
  if (request.run && modalOpen()) {
    request = {nullptr, kBusy, "A box of the player is open: close it first"};
  }
  if (!request.run) {
    connection.send(message.createErrorReply(request.errorName, request.errorText));
    return;
  }
  connection.send(message.createReply());
  forms::dispatch(request.run);
}

MprisObject::Request MprisObject::method(const QDBusMessage& message) {
  const QString interface = message.interface();
  const QString name = message.member();
  const QString signature = message.signature();
  const QVariantList args = message.arguments();
  MediaControls& c = controls_;
  auto plain = [&](std::function<void()> run) -> Request {
    if (!signature.isEmpty()) return {nullptr, kInvalidArgs, name + " takes no arguments"};
    return {std::move(run), {}, {}};
  };
  bool root = interface.isEmpty() || interface == kRootInterface;
  bool player = interface.isEmpty() || interface == kPlayerInterface;
  if (root && name == "Quit") return plain(window_.quit);
  if (root && name == "Raise") return plain(window_.raise);
  if (interface == kSessionInterface && name == "Open") return open(message);
  if (!player) return {nullptr, kUnknownMethod, "No method " + name + " in " + interface};
  if (name == "Play") return plain([&c] { c.play(); });
  if (name == "Pause") return plain([&c] { c.pause(); });
  if (name == "PlayPause") {
    if (signature.isEmpty() && !c.state().canPause)
      return {nullptr, kNotSupported, "Nothing to play or pause"};
    return plain([&c] { c.playPause(); });
  }
  if (name == "Stop") return plain([&c] { c.stop(); });
  if (name == "Next") return plain([&c] { c.next(); });
  if (name == "Previous") return plain([&c] { c.previous(); });
  if (name == "Seek") {
    if (signature != "x") return {nullptr, kInvalidArgs, "Seek takes an offset (x)"};
    qlonglong offset = args[0].toLongLong();
    return {[&c, offset] { c.seek(offset); }, {}, {}};
  }
  if (name == "SetPosition") {
    if (signature != "ox")
      return {nullptr, kInvalidArgs, "SetPosition takes a track and a position (ox)"};
    std::string track = args[0].value<QDBusObjectPath>().path().toStdString();
    qlonglong position = args[1].toLongLong();
    return {[&c, track, position] { c.setPosition(track, position); }, {}, {}};
  }
  if (name == "OpenUri") {
    if (signature != "s") return {nullptr, kInvalidArgs, "OpenUri takes a URI (s)"};
    UriPath file = pathFromFileUri(args[0].toString().toStdString());
    if (file.problem == UriPath::NotAFile)
      return {nullptr, kNotSupported, "Only file:// URIs open"};
    if (file.problem == UriPath::Malformed)
      return {nullptr, kInvalidArgs, "Not the URI of a local file"};
    if (!mediaTypeOfFile(file.path))
      return {nullptr, kInvalidArgs, "Not a readable file of a type the player plays"};
    return {[&c, path = file.path] { c.openFile(path); }, {}, {}};
  }
  return {nullptr, kUnknownMethod, "No method " + name};
}

MprisObject::Request MprisObject::setProperty(const QDBusMessage& message) {
  if (message.signature() != "ssv") return {nullptr, kInvalidArgs, "Set takes (ssv)"};
  const QVariantList args = message.arguments();
  const QString interface = args[0].toString();
  const QString name = args[1].toString();
  const QVariant value = args[2].value<QDBusVariant>().variant();
  if (!isWritable(interface, name)) return {nullptr, kReadOnly, name + " cannot be set"};
  MediaControls& c = controls_;
  if (name == "LoopStatus" && value.typeId() == QMetaType::QString) {
    std::string status = value.toString().toStdString();
    if (status == "Track" || status == "Playlist" || status == "None")
      return {[&c, status] { c.setLoopStatus(status); }, {}, {}};
  } else if (name == "Shuffle" && value.typeId() == QMetaType::Bool) {
    bool on = value.toBool();
    return {[&c, on] { c.setShuffle(on); }, {}, {}};
  } else if (name == "Volume" && value.typeId() == QMetaType::Double) {
    double volume = value.toDouble();
    if (!c.volumeWritable()) return {nullptr, kNotSupported, "No volume device answers"};
    if (!std::isnan(volume)) return {[&c, volume] { c.setVolume(volume); }, {}, {}};
  } else if (name == "Rate" && value.typeId() == QMetaType::Double) {
    double rate = value.toDouble();
    if (rate == 0.0) return {[&c] { c.pause(); }, {}, {}};  // a rate of 0 means Pause
    if (rate == 1.0) return {[] {}, {}, {}};                // the only rate there is
  }
  return {nullptr, kInvalidArgs, "Not a value for " + name};
}

// The items of a second start of the program, file URIs all, become file
// names here; a URI that names no local file is left out.
MprisObject::Request MprisObject::open(const QDBusMessage& message) {
  if (message.signature() != "as")
    return {nullptr, kInvalidArgs, "Open takes a list of items (as)"};
  std::vector<std::string> items;
  for (const QString& item : message.arguments()[0].toStringList()) {
    UriPath file = pathFromFileUri(item.toStdString());
    if (file.problem == UriPath::None) items.push_back(std::move(file.path));
  }
  return {[this, items] {
            if (!items.empty()) window_.open(items);
            window_.raise();
          },
          {},
          {}};
}

QDBusMessage MprisObject::readProperties(const QDBusMessage& message) {
  const QVariantList args = message.arguments();
  const bool getAll = message.member() == "GetAll" && message.signature() == "s";
  const bool get = message.member() == "Get" && message.signature() == "ss";
  if (!get && !getAll) return message.createErrorReply(kUnknownMethod, "Get, GetAll or Set");
  QVariantMap properties;
  try {
    const QString interface = args[0].toString();
    if (interface == kRootInterface) properties = rootProperties();
    if (interface == kPlayerInterface)
      properties = playerProperties(controls_.state(), controls_.positionMicroseconds());
  } catch (const std::exception& error) {
    return message.createErrorReply(kFailed, QString::fromUtf8(error.what()));
  }
  if (getAll) return message.createReply(properties);
  auto found = properties.constFind(args[1].toString());
  if (found == properties.constEnd())
    return message.createErrorReply(kInvalidArgs, "No such property");
  return message.createReply(QVariant::fromValue(QDBusVariant(*found)));
}

}  // namespace mpris::qt

/*
 * Serves the player's bus object by hand. handleMessage resolves each method call, refuses
 * oversized Player calls and calls past the queue limits at once, and queues the rest in calls_,
 * posting takeTurn when the queue asks. Each turn serves the waiting readings and at most one
 * request. serve answers readings through read, turns methods and property sets into a Request and
 * refuses acting ones while player_ is busy. It then either replies and dispatches the action, or
 * has player_.tryFile try a file first, holding the request until the try's callback calls
 * finishRequest.
 */
#include "mpris/qt/mpris_object.h"

#include <malloc.h>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QPointer>
#include <QTimer>
#include <cmath>
#include <exception>
#include <utility>

#include "advplayer/file_uri.h"
#include "forms/dispatch.h"
#include "mpris/media_types.h"
#include "mpris/qt/player_properties.h"

namespace mpris::qt {
namespace {

const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kIntrospectable = QStringLiteral("org.freedesktop.DBus.Introspectable");
const QString kPeer = QStringLiteral("org.freedesktop.DBus.Peer");
const QString kInvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
const QString kUnknownMethod = QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");
const QString kNotSupported = QStringLiteral("org.freedesktop.DBus.Error.NotSupported");
const QString kReadOnly = QStringLiteral("org.freedesktop.DBus.Error.PropertyReadOnly");
const QString kFailed = QStringLiteral("org.freedesktop.DBus.Error.Failed");
const QString kBusy = QStringLiteral("org.mpris.MediaPlayer2.orvane.Error.Busy");
const QString kBusyText = QStringLiteral("A box of the player is open: close it first");

// Returned by introspect. callTarget's kMembers must list the same methods, since a method listed
// only here is answered UnknownMethod.
const char kInterfaces[] = R"xml(<interface name="org.freedesktop.DBus.Introspectable">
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
  <method name="Open">
    <arg name="Items" type="as" direction="in"/>
    <arg name="PlatformData" type="a{sv}" direction="in"/>
    <arg name="Outcome" type="s" direction="out"/>
    <arg name="Refused" type="a(uss)" direction="out"/>
  </method>
</interface>
)xml";

const QString kLimitsExceeded = QStringLiteral("org.freedesktop.DBus.Error.LimitsExceeded");
// Beyond any file name's URI (PATH_MAX bytes, each written as %XX).
constexpr qsizetype kLongestUri = 3 * 4096 + 64;
// Past this many string units in one call (1 << 20 = 1,048,576), a delayed malloc_trim is posted.
constexpr qsizetype kLargeCall = 1 << 20;
constexpr int kTrimDelayMs = 200;

// About how many bytes a call's strings hold.
qsizetype argumentBytes(const QDBusMessage& message) {
  qsizetype bytes = 0;
  for (const QVariant& argument : message.arguments()) {
    // Counts QString::size, which is UTF-16 units rather than bytes; arguments of any other type
    // add nothing.
    if (argument.typeId() == QMetaType::QString) bytes += argument.toString().size();
    if (argument.typeId() == QMetaType::QStringList) {
      for (const QString& item : argument.toStringList()) bytes += item.size();
    }
  }
  return bytes;
}

}  // namespace

MprisObject::MprisObject(MediaControls& controls, head::Player& player)
    : controls_(controls), player_(player) {}

QString MprisObject::introspect(const QString&) const {
  return QString::fromLatin1(kInterfaces);
}

// Returning false leaves non-call messages to the caller; true means the call was answered,
// refused or queued.
bool MprisObject::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
  if (message.type() != QDBusMessage::MethodCallMessage) return false;
  CallTarget target = callTarget(message);
  const qsizetype bytes = argumentBytes(message);
  if (bytes > kLargeCall) trimSoon();
  // Only Player-interface calls are measured against kLongestUri (3 × 4096 + 64 = 12,352 units),
  // so an overlong OpenUri is refused without being queued.
  if (target.interface == kPlayerInterface && bytes > kLongestUri) {
    // No file's URI is this long: refused before it waits anywhere.
    QDBusConnection(connection)
        .send(message.createErrorReply(kInvalidArgs, "Not the URI of a local file"));
    return true;
  }
  // A call that callTarget could not resolve is never quick, so it waits as a request and gets its
  // error when served.
  Call call{message, connection, target.errorName.isEmpty() && isQuick(target, message.member())};
  switch (calls_.add(call)) {
    case CallQueue::Added::Refused:
      // A call that wants no reply is dropped silently when its queue is full.
      if (!message.isReplyRequired()) return true;
      QDBusConnection(connection)
          .send(message.createErrorReply(kLimitsExceeded, "Too many calls wait: try again later"));
      return true;
    // Only the add that set turnAsked_ posts a turn, so a burst of calls causes one takeTurn.
    case CallQueue::Added::QueuedFirst:
      askTurn();
      return true;
    case CallQueue::Added::Queued:
      return true;
  }
  return true;
}

// Memory the C library keeps after a huge call goes back to the system a
// little later, once the call's copies are gone.
void MprisObject::trimSoon() {
  // exchange lets only the first large call post a trim until that trim has run.
  if (trimPosted_.exchange(true)) return;
  // Posted as a queued invoke, so the single-shot timer is started on the object's thread whatever
  // thread handleMessage runs on.
  QMetaObject::invokeMethod(
      this,
      [this] {
        QTimer::singleShot(kTrimDelayMs, this, [this] {
          // Cleared before trimming, so a large call arriving meanwhile can post another trim.
          trimPosted_ = false;
          malloc_trim(0);
        });
      },
      Qt::QueuedConnection);
}

// One turn of the event loop: the waiting readings and one request, which
// may stay under way past the turn (see readyThenRun); the next request
// waits for its end, so the window's events come between any two.
void MprisObject::takeTurn() {
  forms::dispatch([this] { player_.settle(); });
  CallQueue::Turn turn = calls_.take();
  for (const Call& call : turn.readings) serve(call);
  // serve returns true only when the request stays under way (a file being tried or readied);
  // false means it ended in this turn.
  const bool underWay = turn.request && serve(*turn.request);
  if (underWay) {
    // The client's readings wait for the request again. If the try already finished inside serve,
    // held_ is clear and putBack may ask for a turn itself.
    if (calls_.putBack(std::move(turn.after))) askTurn();
  } else {
    // The request ended within the turn, so its client's readings that queued behind it are
    // answered now, after it.
    for (const Call& call : turn.after) serve(call);
  }
  // However many starts handed items over in this turn, they are taken once.
  if (std::exchange(handOversArrived_, false)) forms::dispatch([this] { player_.takeHandOvers(); });
  // Releasing the client lets a later turn take the next request; release asks for that turn when
  // calls wait and none is pending.
  if (turn.request && !underWay) finishRequest();
}

void MprisObject::askTurn() {
  QMetaObject::invokeMethod(
      this, [this] { takeTurn(); }, Qt::QueuedConnection);
}

void MprisObject::finishRequest() {
  if (calls_.release()) askTurn();
}

bool MprisObject::serve(const Call& call) {
  const QDBusMessage& message = call.message;
  QDBusConnection connection = call.connection;
  CallTarget target = callTarget(message);
  // Unresolved or unknown calls get the error that callTarget prepared.
  if (!target.errorName.isEmpty()) {
    connection.send(message.createErrorReply(target.errorName, target.errorText));
    return false;
  }
  if (target.interface == kSessionInterface) {
    open(message, connection);  // answered once its files are taken
    return false;
  }
  // The quick calls here are Introspectable, Peer and Properties Get/GetAll, all answered by read.
  if (call.quick) {
    connection.send(read(message, target.interface));
    return false;
  }
  // Set goes to setProperty; the rest are Root or Player methods.
  Request request = target.interface == kProperties ? setProperty(message)
                                                    : this->method(message, target.interface);
  // A request acts when it has something to run or a file to try; only such requests are refused
  // while player_.busy().
  const bool acts = request.run || !request.fileToTry.empty();
  if (acts && player_.busy()) {
    // Example: Play while busy becomes {nullptr, kBusy, kBusyText}. With no run and no file, it
    // falls through to the error reply below.
    request = {nullptr, kBusy, kBusyText};
  }
  if (!request.fileToTry.empty()) {
    // Returning true keeps the request held until the callback in tryThenOpen calls finishRequest.
    tryThenOpen(message, connection, request.fileToTry);
    return true;
  }
  if (!request.run) {
    connection.send(message.createErrorReply(request.errorName, request.errorText));
    return false;
  }
  // Only Next and Previous set fileAhead, and it is computed only after the busy check; an empty
  // path means nothing to ready, so the request runs now.
  const std::string ahead = request.fileAhead ? request.fileAhead() : std::string();
  if (!ahead.empty()) {
    readyThenRun(message, connection, ahead, std::move(request.run));
    return true;
  }
  // The caller gets a plain success reply before run is handed to forms::dispatch.
  connection.send(message.createReply());
  forms::dispatch(request.run);
  return false;
}

QDBusMessage MprisObject::read(const QDBusMessage& message, const QString& interface) {
  const QString name = message.member();
  if (interface == kIntrospectable) {
    // Introspect takes no arguments; any signature gets InvalidArgs.
    if (!message.signature().isEmpty())
      return message.createErrorReply(kInvalidArgs, "Introspect takes no arguments");
    // The same XML comes back for any object path, wrapped in a node element.
    return message.createReply("<node>\n" + introspect(message.path()) + "</node>\n");
  }
  if (interface == kPeer) {
    if (!message.signature().isEmpty())
      return message.createErrorReply(kInvalidArgs, name + " takes no arguments");
    if (name == "Ping") return message.createReply();
    // For Peer, only Ping and GetMachineId get here, so any name but Ping gets the machine id.
    return message.createReply(QString::fromLatin1(QDBusConnection::localMachineId()));
  }
  return readProperties(message);
}

MprisObject::Request MprisObject::method(const QDBusMessage& message, const QString& interface) {
  const QString name = message.member();
  const QString signature = message.signature();
  const QVariantList args = message.arguments();
  MediaControls& c = controls_;
  head::Player& p = player_;
  // plain wraps an action that takes no arguments and turns any given arguments into InvalidArgs.
  auto plain = [&](std::function<void()> run) -> Request {
    if (!signature.isEmpty()) return {nullptr, kInvalidArgs, name + " takes no arguments"};
    return {std::move(run), {}, {}};
  };
  if (interface == kRootInterface) {
    // callTarget lets only Raise and Quit through for the root interface, so anything but Quit
    // raises.
    if (name == "Quit") return plain([&p] { p.quit(); });
    return plain([&p] { p.raise({}); });
  }
  if (name == "Play") return plain([&c] { c.play(); });
  if (name == "Pause") return plain([&c] { c.pause(); });
  if (name == "PlayPause") {
    // With no arguments and nothing to pause, PlayPause is NotSupported; with arguments, plain
    // reports InvalidArgs instead.
    if (signature.isEmpty() && !c.state().canPause)
      return {nullptr, kNotSupported, "Nothing to play or pause"};
    return plain([&c] { c.playPause(); });
  }
  if (name == "Stop") return plain([&c] { c.stop(); });
  if (name == "Next" || name == "Previous") {
    const bool next = name == "Next";
    Request request = plain([&c, next] { next ? c.next() : c.previous(); });
    // fileAhead names the file that next or previous will open, so serve can ready it off the
    // window's thread first.
    request.fileAhead = [&p, next] { return next ? p.nextFile() : p.previousFile(); };
    return request;
  }
  if (name == "Seek") {
    if (signature != "x") return {nullptr, kInvalidArgs, "Seek takes an offset (x)"};
    // Signature "x" guarantees exactly one 64-bit argument here.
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
  // Every other Player method is handled above, so only OpenUri gets here.
  return openUri(message);
}

MprisObject::Request MprisObject::openUri(const QDBusMessage& message) {
  if (message.signature() != "s") return {nullptr, kInvalidArgs, "OpenUri takes a URI (s)"};
  UriPath file = pathFromFileUri(message.arguments()[0].toString().toStdString());
  // Other schemes are NotSupported and broken file URIs are InvalidArgs, both before anything is
  // opened.
  if (file.problem == UriPath::NotAFile) return {nullptr, kNotSupported, "Only file:// URIs open"};
  if (file.problem == UriPath::Malformed)
    return {nullptr, kInvalidArgs, "Not the URI of a local file"};
  // mediaTypeOfFile opens the file and checks its first bytes, so a missing file, a non-regular
  // one or an unknown signature is refused here.
  if (!mediaTypeOfFile(file.path))
    return {nullptr, kInvalidArgs, "Not a readable file of a type the player plays"};
  // Nothing to run yet: fileToTry makes serve try the file and hold the request until the try
  // ends.
  return {nullptr, {}, {}, file.path};
}

// The file is tried first, off the window's thread (and kept ready for the
// open); the list and what plays are touched only once it is known to play,
// and only if the player is free then. Readings are served meanwhile.
void MprisObject::tryThenOpen(const QDBusMessage& message, QDBusConnection connection,
                              const std::string& path) {
  // QPointer lets the callback see that the object was destroyed before the try finished, and do
  // nothing.
  QPointer<MprisObject> self(this);
  player_.tryFile(path, [self, message, connection, path](bool plays) mutable {
    if (!self) return;
    // The hold is released before answering, whatever the outcome, so the next request can be
    // taken.
    self->finishRequest();
    if (!plays) {
      connection.send(message.createErrorReply(kInvalidArgs, "The file does not play"));
    } else if (self->player_.busy()) {
      connection.send(message.createErrorReply(kBusy, kBusyText));
    } else {
      connection.send(message.createReply());
      MediaControls& c = self->controls_;
      forms::dispatch([&c, &path] { c.openFile(path); });
    }
  });
}

// The file the request will open is made ready off the window's thread
// first, so that the open on it costs the window little; the request then
// runs as any other, whatever the try found (a file that does not open
// fails there as it would have). Readings are served meanwhile.
void MprisObject::readyThenRun(const QDBusMessage& message, QDBusConnection connection,
                               const std::string& path, std::function<void()> run) {
  QPointer<MprisObject> self(this);
  // The try's result is ignored: run goes ahead either way, and a file that does not open fails
  // inside run.
  player_.tryFile(path, [self, message, connection, run = std::move(run)](bool) mutable {
    if (!self) return;
    self->finishRequest();
    // As in tryThenOpen, busy is checked again once the try ends.
    if (self->player_.busy()) {
      connection.send(message.createErrorReply(kBusy, kBusyText));
      return;
    }
    connection.send(message.createReply());
    forms::dispatch(run);
  });
}

MprisObject::Request MprisObject::setProperty(const QDBusMessage& message) {
  // Set needs its interface, its property name and a variant value.
  if (message.signature() != "ssv") return {nullptr, kInvalidArgs, "Set takes (ssv)"};
  const QVariantList args = message.arguments();
  const QString interface = args[0].toString();
  const QString name = args[1].toString();
  const QVariant value = args[2].value<QDBusVariant>().variant();
  // isWritable decides by interface and name before the value is looked at.
  if (!isWritable(interface, name)) return {nullptr, kReadOnly, name + " cannot be set"};
  MediaControls& c = controls_;
  if (name == "LoopStatus" && value.typeId() == QMetaType::QString) {
    std::string status = value.toString().toStdString();
    // Any other text, such as "track" in lower case, falls through to the InvalidArgs reply below.
    if (status == "Track" || status == "Playlist" || status == "None")
      return {[&c, status] { c.setLoopStatus(status); }, {}, {}};
  } else if (name == "Shuffle" && value.typeId() == QMetaType::Bool) {
    bool on = value.toBool();
    return {[&c, on] { c.setShuffle(on); }, {}, {}};
  } else if (name == "Volume" && value.typeId() == QMetaType::Double) {
    double volume = value.toDouble();
    // Without a volume device, even a valid volume is NotSupported; a NaN volume with a device
    // falls through to InvalidArgs.
    if (!c.volumeWritable()) return {nullptr, kNotSupported, "No volume device answers"};
    if (!std::isnan(volume)) return {[&c, volume] { c.setVolume(volume); }, {}, {}};
  } else if (name == "Rate" && value.typeId() == QMetaType::Double) {
    double rate = value.toDouble();
    // Rate 0 pauses and rate 1 does nothing; a rate of 2.0 matches neither and is refused below.
    if (rate == 0.0) return {[&c] { c.pause(); }, {}, {}};  // a rate of 0 means Pause
    if (rate == 1.0) return {[] {}, {}, {}};                // the only rate there is
  }
  // Reached for a value of the wrong type or outside the accepted set.
  return {nullptr, kInvalidArgs, "Not a value for " + name};
}

QDBusMessage MprisObject::readProperties(const QDBusMessage& message) {
  const QVariantList args = message.arguments();
  // Member and signature must match together: Get with only one string, for example, is answered
  // UnknownMethod here.
  const bool getAll = message.member() == "GetAll" && message.signature() == "s";
  const bool get = message.member() == "Get" && message.signature() == "ss";
  if (!get && !getAll) return message.createErrorReply(kUnknownMethod, "Get, GetAll or Set");
  QVariantMap properties;
  // Building the property maps can throw a std::exception, which becomes a Failed reply carrying
  // its message.
  try {
    const QString interface = args[0].toString();
    // Any interface but root and player leaves the map empty: GetAll answers an empty dictionary,
    // and Get answers "No such property".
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
  // The value is wrapped in QDBusVariant so that the reply carries it as the variant (v) that Get
  // declares.
  return message.createReply(QVariant::fromValue(QDBusVariant(*found)));
}

}  // namespace mpris::qt

// A client that floods the player with calls it sends all at once, without
// waiting for any answer, as a faulty or hostile client does:
//   orvane_bus_flood METHOD COUNT [ARGUMENT-BYTES]
// METHOD is a method of the MPRIS player interface (Next, OpenUri, ...);
// OpenUri is given a file URI of ARGUMENT-BYTES bytes (default 64). It
// prints "sent" once every call has gone out, then, once every call is
// answered or 120 s have passed, "answered N refused M other K" (refused:
// LimitsExceeded) and ends.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s METHOD COUNT [ARGUMENT-BYTES]\n", argv[0]);
    return 2;
  }
  const QString method = QString::fromLatin1(argv[1]);
  const int count = QString::fromLatin1(argv[2]).toInt();
  const int bytes = argc > 3 ? QString::fromLatin1(argv[3]).toInt() : 64;
  QDBusConnection bus = QDBusConnection::sessionBus();
  int answered = 0, refused = 0, other = 0;
  auto done = [&] { return answered + refused + other == count; };
  auto report = [&] {
    std::printf("answered %d refused %d other %d\n", answered, refused, other);
    std::fflush(stdout);
    QCoreApplication::exit(0);
  };
  const QString uri = "file:///" + QString(qMax(1, bytes - 8), QChar('x'));
  for (int i = 0; i < count; ++i) {
    QDBusMessage call =
        QDBusMessage::createMethodCall("org.mpris.MediaPlayer2.orvane", "/org/mpris/MediaPlayer2",
                                       "org.mpris.MediaPlayer2.Player", method);
    if (method == "OpenUri") call << uri;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 120000), &app);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [&, watcher] {
      watcher->deleteLater();
      if (!watcher->isError()) {
        ++answered;
      } else if (watcher->error().name() == "org.freedesktop.DBus.Error.LimitsExceeded") {
        ++refused;
      } else {
        ++other;
      }
      if (done()) report();
    });
  }
  std::printf("sent\n");
  std::fflush(stdout);
  QTimer::singleShot(120000, report);
  return QCoreApplication::exec();
}

#include "mpris/qt/hand_over.h"

#include <unistd.h>

#include <cerrno>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <cstdio>

#include "advplayer/file_uri.h"
#include "mpris/qt/mpris_service.h"
#include "mpris/qt/player_properties.h"

namespace mpris::qt {
namespace {

const char kNewInstance[] = "--new-instance";
const QString kConnectionName = QStringLiteral("orvane-hand-over");
constexpr int kReplyTimeoutMs = 5000;

std::string workingFolder() {
  std::vector<char> buffer(4096);
  while (!getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

// Whether the error says only that no player holds the name.
bool noPlayerThere(const QDBusMessage& reply) {
  return reply.errorName() == "org.freedesktop.DBus.Error.ServiceUnknown" ||
         reply.errorName() == "org.freedesktop.DBus.Error.NameHasNoOwner";
}

QDBusMessage callRunningPlayer(const QString& address, const QStringList& items) {
  QDBusMessage reply;
  {
    QDBusConnection bus = QDBusConnection::connectToBus(address, kConnectionName);
    if (!bus.isConnected()) return reply;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kBusName, kObjectPath, kSessionInterface, "Open");
    call.setAutoStartService(false);
    call << items;
    reply = bus.call(call, QDBus::Block, kReplyTimeoutMs);
  }
  QDBusConnection::disconnectFromBus(kConnectionName);
  return reply;
}

}  // namespace

std::vector<std::string> handOverItems(const std::vector<std::string>& arguments,
                                       const std::string& folder) {
  std::vector<std::string> items;
  for (const std::string& argument : arguments) {
    if (argument.empty() || argument == kNewInstance) continue;
    if (argument.starts_with("file:")) {
      items.push_back(argument);
    } else if (argument.starts_with('/')) {
      items.push_back(fileUriFor(argument));
    } else {
      items.push_back(fileUriFor(folder + (folder.ends_with('/') ? "" : "/") + argument));
    }
  }
  return items;
}

std::optional<int> handOverToRunningPlayer(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  for (const std::string& argument : arguments) {
    if (argument == kNewInstance) return std::nullopt;
  }
  QString address = sessionBusAddress();
  if (address.isEmpty()) return std::nullopt;
  QStringList items;
  for (const std::string& item : handOverItems(arguments, workingFolder()))
    items << QString::fromUtf8(item.data(), static_cast<qsizetype>(item.size()));
  QDBusMessage reply = callRunningPlayer(address, items);
  if (reply.type() == QDBusMessage::ReplyMessage) return 0;
  if (reply.type() != QDBusMessage::ErrorMessage || noPlayerThere(reply)) return std::nullopt;
  // A player runs but cannot take the items now (a box of it is open): say
  // so rather than start a second player beside it.
  std::fprintf(stderr, "orvane: the running player did not take the files: %s\n",
               qUtf8Printable(reply.errorMessage()));
  return 1;
}

}  // namespace mpris::qt

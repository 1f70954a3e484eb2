#include "mpris/qt/hand_over.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>

#include "advplayer/file_uri.h"
#include "advplayer/playlist_entry.h"
#include "mpris/qt/mpris_service.h"
#include "mpris/qt/open_reply.h"
#include "mpris/qt/player_properties.h"

namespace mpris::qt {
namespace {

const char kNewInstance[] = "--new-instance";
// How long a start waits for the player that holds the name to take its
// items: the player may be starting, its window not yet made.
constexpr auto kPatience = std::chrono::seconds(20);
constexpr auto kRetryPause = std::chrono::milliseconds(20);
// The player answers this long before the start would give up on it.
constexpr auto kAnswerMargin = std::chrono::seconds(2);

using Clock = std::chrono::steady_clock;

std::string workingFolder() {
  std::vector<char> buffer(4096);
  while (!getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

enum class Claim { Owner, Taken, Failed };

Claim claimName(QDBusConnection& bus) {
  constexpr uint kDoNotQueue = 4;
  constexpr uint kPrimaryOwner = 1;
  constexpr uint kExists = 3;
  QDBusMessage call = QDBusMessage::createMethodCall(
      "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName");
  call << QString(kBusName) << kDoNotQueue;
  QDBusMessage reply = bus.call(call, QDBus::Block);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
    return Claim::Failed;
  uint answer = reply.arguments().front().toUInt();
  return answer == kPrimaryOwner ? Claim::Owner : answer == kExists ? Claim::Taken : Claim::Failed;
}

// What the launcher gave this start, for the player to take the focus
// with, and how long the start waits for the answer.
QVariantMap platformData(std::chrono::milliseconds answerWithin) {
  QVariantMap data;
  data["answer-within-ms"] = static_cast<uint>(std::max<int64_t>(0, answerWithin.count()));
  for (auto [variable, key] : {std::pair{"XDG_ACTIVATION_TOKEN", "activation-token"},
                               std::pair{"DESKTOP_STARTUP_ID", "desktop-startup-id"}}) {
    if (const char* value = std::getenv(variable); value && *value)
      data[key] = QString::fromUtf8(value);
  }
  return data;
}

enum class Answer { Taken, Gone, NotYet, Refused };

Answer handTo(QDBusConnection& bus, const QStringList& items, std::chrono::milliseconds left,
              QDBusMessage& reply) {
  QDBusMessage call =
      QDBusMessage::createMethodCall(kBusName, kObjectPath, kSessionInterface, "Open");
  call.setAutoStartService(false);
  call << items << platformData(left - kAnswerMargin);
  reply = bus.call(call, QDBus::Block, std::max<int>(1, static_cast<int>(left.count())));
  if (reply.type() == QDBusMessage::ReplyMessage) return Answer::Taken;
  const QString error = reply.errorName();
  // The owner ended (or is ending): the name may be claimed again.
  if (error == "org.freedesktop.DBus.Error.ServiceUnknown" ||
      error == "org.freedesktop.DBus.Error.NameHasNoOwner" ||
      error == "org.freedesktop.DBus.Error.NoReply" ||
      error == "org.freedesktop.DBus.Error.Disconnected")
    return Answer::Gone;
  // The owner holds the name but has not put its object there yet.
  if (error == "org.freedesktop.DBus.Error.UnknownObject" ||
      error == "org.freedesktop.DBus.Error.UnknownMethod" ||
      error == "org.freedesktop.DBus.Error.UnknownInterface" ||
      error == "org.freedesktop.DBus.Error.LimitsExceeded")
    return Answer::NotYet;
  return Answer::Refused;
}

// Tells what the player made of the items, in the words a first start uses
// (naming each item as it was given); returns the start's exit status.
int tellWhatBecameOf(const QDBusMessage& reply, const std::vector<std::string>& given) {
  std::optional<head::HandOverAnswer> answer = readOpenReply(reply);
  if (!answer || given.empty()) return 0;
  for (DesktopRefusal refusal : answer->refused) {
    if (refusal.ofItem && refusal.item < given.size()) refusal.entry = given[refusal.item];
    std::fprintf(stderr, "orvane: skipped %s\n", refusal.line().c_str());
  }
  using Outcome = head::HandOverAnswer::Outcome;
  if (answer->outcome == Outcome::Later)
    std::fprintf(stderr, "orvane: the running player adds the files once it is free\n");
  return answer->outcome == Outcome::NothingAdded ? 1 : 0;
}

// Claims the name, or hands the items to its owner, until one of the two
// works or the patience runs out.
BusStart claimOrHandOver(QDBusConnection bus, const QStringList& items,
                         const std::vector<std::string>& given) {
  const Clock::time_point deadline = Clock::now() + kPatience;
  QString why = QStringLiteral("it did not answer");
  while (Clock::now() < deadline) {
    Claim claim = claimName(bus);
    if (claim == Claim::Owner) return {std::nullopt, bus};
    if (claim == Claim::Failed) return {};  // a bus that refuses names: a player of its own
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    QDBusMessage reply;
    Answer answer = handTo(bus, items, left, reply);
    if (answer == Answer::Taken) return {tellWhatBecameOf(reply, given), std::nullopt};
    why = reply.errorMessage();
    if (answer == Answer::Refused) break;
    if (answer == Answer::NotYet) std::this_thread::sleep_for(kRetryPause);
  }
  std::fprintf(stderr, "orvane: the running player did not take the files: %s\n",
               qUtf8Printable(why));
  return {1, std::nullopt};
}

}  // namespace

std::vector<std::string> givenItems(const std::vector<std::string>& arguments) {
  std::vector<std::string> given;
  for (const std::string& argument : arguments) {
    if (!argument.empty() && argument != kNewInstance) given.push_back(argument);
  }
  return given;
}

std::vector<std::string> handOverItems(const std::vector<std::string>& arguments,
                                       const std::string& folder) {
  std::vector<std::string> items;
  for (const std::string& argument : givenItems(arguments)) {
    if (uriSchemeLength(argument) > 0) {  // the player tells why another scheme's is refused
      items.push_back(argument);
    } else if (argument.starts_with('/')) {
      items.push_back(fileUriFor(argument));
    } else {
      items.push_back(fileUriFor(folder + (folder.ends_with('/') ? "" : "/") + argument));
    }
  }
  return items;
}

BusStart startOnBus(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  for (const std::string& argument : arguments) {
    if (argument == kNewInstance) return {};
  }
  const QString address = sessionBusAddress();
  if (address.isEmpty()) return {};
  QDBusConnection bus = QDBusConnection::connectToBus(address, kPlayerConnection);
  if (!bus.isConnected()) {
    QDBusConnection::disconnectFromBus(kPlayerConnection);
    return {};
  }
  QStringList items;
  for (const std::string& item : handOverItems(arguments, workingFolder()))
    items << QString::fromUtf8(item.data(), static_cast<qsizetype>(item.size()));
  BusStart start = claimOrHandOver(bus, items, givenItems(arguments));
  if (!start.bus) {
    bus = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(kPlayerConnection);
  }
  return start;
}

}  // namespace mpris::qt

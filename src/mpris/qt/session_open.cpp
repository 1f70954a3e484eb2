// org.orvane.Session1.Open: a second start of the program hands over its
// items, URIs all (another scheme's is refused with its reason, as a drop's
// is), with its activation data. The items wait in the
// player, which takes them once it is free: a box never refuses them. The
// call is answered once they have been taken, saying what was refused and
// whether anything was added; or, while the player is not free, at once,
// saying they wait; and never later than the start said it can wait
// ("answer-within-ms" in its platform data), so that it never gives up on a
// player that did take its items.
#include <QDBusArgument>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <utility>

#include "advplayer/playlist_entry.h"
#include "mpris/qt/mpris_object.h"
#include "mpris/qt/open_reply.h"

namespace mpris::qt {
namespace {

const QString kInvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
const QString kLimitsExceeded = QStringLiteral("org.freedesktop.DBus.Error.LimitsExceeded");
// For a caller that does not say: well inside D-Bus's usual call time-out.
constexpr uint kDefaultAnswerWithinMs = 10000;
constexpr uint kLongestAnswerWithinMs = 60000;

// One call's answer, sent once: by the player when it has taken the items,
// or by the time-out.
class PendingOpen {
 public:
  PendingOpen(QDBusMessage call, QDBusConnection connection)
      : call_(std::move(call)), connection_(std::move(connection)) {}

  // An item that is no URI is refused here; the others go to the player.
  void refuseHere(size_t place) { early_.push_back({place, {}, "not a file URI", true}); }
  void handOn(size_t place) { places_.push_back(place); }

  void answer(head::HandOverAnswer answer) {
    if (std::exchange(answered_, true)) return;
    for (DesktopRefusal& refusal : answer.refused) {
      if (refusal.item < places_.size()) refusal.item = places_[refusal.item];
    }
    answer.refused.insert(answer.refused.end(), early_.begin(), early_.end());
    std::stable_sort(answer.refused.begin(), answer.refused.end(),
                     [](const auto& a, const auto& b) { return a.item < b.item; });
    connection_.send(openReply(call_, answer));
  }

 private:
  QDBusMessage call_;
  QDBusConnection connection_;
  std::vector<size_t> places_;  // for each item handed on, its place in the call
  std::vector<DesktopRefusal> early_;
  bool answered_ = false;
};

}  // namespace

void MprisObject::open(const QDBusMessage& message, QDBusConnection connection) {
  const QString signature = message.signature();
  if (signature != "as" && signature != "asa{sv}") {
    connection.send(message.createErrorReply(
        kInvalidArgs, "Open takes a list of items and platform data (asa{sv})"));
    return;
  }
  const QVariantList args = message.arguments();
  auto pending = std::make_shared<PendingOpen>(message, connection);
  std::vector<std::string> items;
  const QStringList given = args[0].toStringList();
  for (qsizetype i = 0; i < given.size(); ++i) {
    std::string item = given[i].toStdString();
    if (uriSchemeLength(item) == 0) {
      pending->refuseHere(static_cast<size_t>(i));
    } else {
      pending->handOn(static_cast<size_t>(i));
      items.push_back(std::move(item));
    }
  }
  forms::Activation activation;
  uint answerWithin = kDefaultAnswerWithinMs;
  if (signature == "asa{sv}") {
    const QVariantMap data = qdbus_cast<QVariantMap>(args[1]);
    activation.token = data.value("activation-token").toString().toStdString();
    activation.startupId = data.value("desktop-startup-id").toString().toStdString();
    bool said = false;
    const uint within = data.value("answer-within-ms").toUInt(&said);
    if (said) answerWithin = std::min(within, kLongestAnswerWithinMs);
  }
  auto answered = [pending](head::HandOverAnswer answer) { pending->answer(std::move(answer)); };
  if (!player_.handOver(std::move(items), std::move(activation), answered)) {
    connection.send(message.createErrorReply(kLimitsExceeded,
                                             "The player takes no files now: try again later"));
    return;
  }
  handOversArrived_ = true;
  QTimer::singleShot(static_cast<int>(answerWithin), this, [pending] {
    pending->answer({head::HandOverAnswer::Outcome::Later, {}});
  });
}

}  // namespace mpris::qt

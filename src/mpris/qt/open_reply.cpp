/*
 * Writes and reads the reply to Session1.Open as a word plus an array of (uss) structures. One
 * table of outcomes serves both directions, and the structure type is registered with QtDBus on
 * the first call of either function. A refusal of a whole item goes out with an empty entry, which
 * the reader turns back into ofItem.
 */
#include "mpris/qt/open_reply.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QList>
#include <array>
#include <utility>

namespace mpris::qt {
namespace {

// One DesktopRefusal as it travels: the item's place, the entry (empty for the item itself) and
// the reason.
struct RefusalArgument {
  uint item = 0;
  QString entry;
  QString why;
};

}  // namespace
}  // namespace mpris::qt

// Declared outside the namespaces, as Q_DECLARE_METATYPE requires, so that QVariant and qdbus_cast
// can carry the type.
Q_DECLARE_METATYPE(mpris::qt::RefusalArgument)

namespace mpris::qt {
namespace {

using Outcome = head::HandOverAnswer::Outcome;

// Marshalled as a (uss) structure; the field order must match operator>>.
QDBusArgument& operator<<(QDBusArgument& out, const RefusalArgument& refusal) {
  out.beginStructure();
  out << refusal.item << refusal.entry << refusal.why;
  out.endStructure();
  return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, RefusalArgument& refusal) {
  in.beginStructure();
  in >> refusal.item >> refusal.entry >> refusal.why;
  in.endStructure();
  return in;
}

void registerTypes() {
  // A function-local static, so the registration runs once per process.
  static const bool registered = [] {
    qDBusRegisterMetaType<RefusalArgument>();
    qDBusRegisterMetaType<QList<RefusalArgument>>();
    return true;
  }();
  (void)registered;
}

// The only words either side knows; an outcome missing from the table writes an empty word, which
// readOpenReply turns down.
constexpr std::array<std::pair<Outcome, const char*>, 3> kWords = {{
    {Outcome::Added, "added"},
    {Outcome::NothingAdded, "nothing-added"},
    {Outcome::Later, "later"},
}};

QString utf8(const std::string& bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

QDBusMessage openReply(const QDBusMessage& call, const head::HandOverAnswer& answer) {
  registerTypes();
  QString word;
  for (auto [outcome, text] : kWords) {
    if (outcome == answer.outcome) word = QString::fromLatin1(text);
  }
  QList<RefusalArgument> refused;
  for (const DesktopRefusal& refusal : answer.refused) {
    refused.push_back({static_cast<uint>(refusal.item),
                       refusal.ofItem ? QString() : utf8(refusal.entry), utf8(refusal.why)});
  }
  return call.createReply({word, QVariant::fromValue(refused)});
}

std::optional<head::HandOverAnswer> readOpenReply(const QDBusMessage& reply) {
  registerTypes();
  // The exact signature guarantees two arguments of these types, so args[0] and args[1] below are
  // in range.
  if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != "sa(uss)")
    return std::nullopt;
  const QVariantList args = reply.arguments();
  head::HandOverAnswer answer;
  bool known = false;
  for (auto [outcome, text] : kWords) {
    if (args[0].toString() == QLatin1String(text)) {
      answer.outcome = outcome;
      known = true;
    }
  }
  if (!known) return std::nullopt;
  // An empty entry reads back as a refusal of the item itself.
  for (const RefusalArgument& refusal : qdbus_cast<QList<RefusalArgument>>(args[1])) {
    answer.refused.push_back({refusal.item, refusal.entry.toStdString(), refusal.why.toStdString(),
                              refusal.entry.isEmpty()});
  }
  return answer;
}

}  // namespace mpris::qt

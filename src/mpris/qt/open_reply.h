// The answer to org.orvane.Session1.Open, both ways: the player writes it
// once the items it was handed have been taken (or are kept for later), the
// start that handed them over reads it. Its arguments: what became of the
// items as a word ("added", "nothing-added", "later"), and each refusal as
// (the item's place among those handed over, what was left out or "" for
// the item itself, why), all strings valid UTF-8 (a byte that is not shows
// as U+FFFD).
#pragma once

#include <QDBusMessage>
#include <optional>

#include "head/player.h"

namespace mpris::qt {

QDBusMessage openReply(const QDBusMessage& call, const head::HandOverAnswer& answer);

// None when the reply is not of that form. A refusal of an item itself comes
// back with an empty entry and `ofItem` set: the start names it as it was given.
std::optional<head::HandOverAnswer> readOpenReply(const QDBusMessage& reply);

}  // namespace mpris::qt

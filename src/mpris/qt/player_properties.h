// The two MPRIS 2 interfaces' properties as D-Bus values, and which of them
// changed between two states of the player.
#pragma once

#include <QString>
#include <QVariantMap>
#include <cstdint>

#include "mpris/media_controls.h"

namespace mpris::qt {

inline constexpr const char* kBusName = "org.mpris.MediaPlayer2.orvane";
inline constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
inline constexpr const char* kRootInterface = "org.mpris.MediaPlayer2";
inline constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
inline constexpr const char* kSessionInterface = "org.orvane.Session1";

QVariantMap rootProperties();
QVariantMap playerProperties(const PlayerState& state, int64_t positionMicroseconds);
// The properties of the player interface that differ; Position never counts
// (clients follow it from Seeked and the playback status).
QVariantMap changedPlayerProperties(const PlayerState& before, const PlayerState& now);

// The properties a client may set, and what each may be set to.
bool isWritable(const QString& interface, const QString& name);

}  // namespace mpris::qt

#include "mpris/qt/player_properties.h"

#include <QDBusObjectPath>
#include <QStringList>
#include <utility>

#include "mpris/media_type_list.h"

namespace mpris::qt {
namespace {

QString text(const std::string& bytes) {
  // Bytes that are not UTF-8 read with replacement characters, as the window shows them.
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QVariantMap metadata(const std::optional<Track>& track) {
  QVariantMap map;
  if (!track) {
    map["mpris:trackid"] = QVariant::fromValue(
        QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack")));
    return map;
  }
  map["mpris:trackid"] = QVariant::fromValue(QDBusObjectPath(text(track->trackId)));
  map["xesam:title"] = text(track->title);
  map["xesam:url"] = text(track->url);
  map["mpris:length"] = static_cast<qlonglong>(track->lengthMicroseconds);
  return map;
}

QStringList mediaTypes() {
  QStringList types;
  for (const char* type : kMediaTypes) types << QString::fromLatin1(type);
  return types;
}

}  // namespace

QVariantMap rootProperties() {
  return {
      {"CanQuit", true},
      {"CanRaise", true},
      {"HasTrackList", false},
      {"Identity", "Orvane"},
      {"DesktopEntry", ORVANE_APP_ID},
      {"SupportedUriSchemes", QStringList{"file"}},
      {"SupportedMimeTypes", mediaTypes()},
  };
}

QVariantMap playerProperties(const PlayerState& state, int64_t positionMicroseconds) {
  return {
      {"PlaybackStatus", text(state.playbackStatus)},
      {"LoopStatus", text(state.loopStatus)},
      {"Rate", 1.0},
      {"Shuffle", state.shuffle},
      {"Metadata", metadata(state.track)},
      {"Volume", state.volume},
      {"Position", static_cast<qlonglong>(positionMicroseconds)},
      {"MinimumRate", 1.0},
      {"MaximumRate", 1.0},
      {"CanGoNext", state.canGoNext},
      {"CanGoPrevious", state.canGoPrevious},
      {"CanPlay", state.canPlay},
      {"CanPause", state.canPause},
      {"CanSeek", state.canSeek},
      {"CanControl", true},
  };
}

QVariantMap changedPlayerProperties(const PlayerState& before, const PlayerState& now) {
  QVariantMap changed;
  if (before.playbackStatus != now.playbackStatus)
    changed["PlaybackStatus"] = text(now.playbackStatus);
  if (before.loopStatus != now.loopStatus) changed["LoopStatus"] = text(now.loopStatus);
  if (before.shuffle != now.shuffle) changed["Shuffle"] = now.shuffle;
  if (before.volume != now.volume) changed["Volume"] = now.volume;
  if (before.track != now.track) changed["Metadata"] = metadata(now.track);
  const std::pair<const char*, bool PlayerState::*> capabilities[] = {
      {"CanGoNext", &PlayerState::canGoNext}, {"CanGoPrevious", &PlayerState::canGoPrevious},
      {"CanPlay", &PlayerState::canPlay},     {"CanPause", &PlayerState::canPause},
      {"CanSeek", &PlayerState::canSeek},
  };
  for (const auto& [name, flag] : capabilities) {
    if (before.*flag != now.*flag) changed[name] = now.*flag;
  }
  return changed;
}

bool isWritable(const QString& interface, const QString& name) {
  return interface == kPlayerInterface &&
         (name == "LoopStatus" || name == "Shuffle" || name == "Volume" || name == "Rate");
}

}  // namespace mpris::qt

/*
 * Builds the D-Bus values of the MPRIS root and player interfaces from PlayerState, and the subset
 * that changed between two states for PropertiesChanged. Strings go through one UTF-8 conversion.
 * Track metadata comes from the same function for full reads and for changes, and only tags that
 * hold a value go into it. Rate, MinimumRate and MaximumRate are all fixed at 1.0.
 */
#include "mpris/qt/player_properties.h"

#include <QDBusObjectPath>
#include <QStringList>
#include <utility>

#include "head/media_files.h"

namespace mpris::qt {
namespace {

// The size is passed explicitly, so a zero byte inside the string is kept instead of ending it.
QString text(const std::string& bytes) {
  // Bytes that are not UTF-8 read with replacement characters, as the window shows them.
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QStringList texts(const std::vector<std::string>& values) {
  QStringList list;
  for (const std::string& value : values) list << text(value);
  return list;
}

// Only what the file tells goes into the map: a client shows a missing key
// as unknown, an empty one as empty.
void addTags(const media::MediaTags& tags, QVariantMap& map) {
  // Pointers into tags avoid copying each value, and one loop handles every single-valued key.
  const std::pair<const char*, const std::string*> single[] = {{"xesam:album", &tags.album},
                                                               {"xesam:contentCreated", &tags.date},
                                                               {"mpris:artUrl", &tags.coverFile}};
  for (const auto& [key, value] : single) {
    if (!value->empty()) map[key] = text(*value);
  }
  const std::pair<const char*, const std::vector<std::string>*> lists[] = {
      {"xesam:artist", &tags.artists},
      {"xesam:albumArtist", &tags.albumArtists},
      {"xesam:genre", &tags.genres}};
  for (const auto& [key, values] : lists) {
    if (!values->empty()) map[key] = texts(*values);
  }
  // Zero or less means the number is unknown, so the key is left out.
  if (tags.trackNumber > 0) map["xesam:trackNumber"] = tags.trackNumber;
  if (tags.discNumber > 0) map["xesam:discNumber"] = tags.discNumber;
}

QVariantMap metadata(const std::optional<Track>& track) {
  QVariantMap map;
  // With no track, Metadata holds only the NoTrack path, the trackid MPRIS reserves for having no
  // current track.
  if (!track) {
    map["mpris:trackid"] = QVariant::fromValue(
        QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack")));
    return map;
  }
  // trackId is used as an object path just as it is; title and url are always put in, even when
  // empty.
  map["mpris:trackid"] = QVariant::fromValue(QDBusObjectPath(text(track->trackId)));
  map["xesam:title"] = text(track->title);
  map["xesam:url"] = text(track->url);
  // mpris:length must be a signed 64-bit integer in microseconds, hence the cast.
  map["mpris:length"] = static_cast<qlonglong>(track->lengthMicroseconds);
  addTags(track->tags, map);
  return map;
}

QStringList mediaTypes() {
  QStringList types;
  for (const std::string& type : media_files::mediaTypes()) types << QString::fromStdString(type);
  return types;
}

}  // namespace

QVariantMap rootProperties() {
  // Fixed values that do not follow the player's state, so changedPlayerProperties never covers
  // them.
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
  // Position comes in as an argument, read at the moment of the call, not from state.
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
  // Each field is compared on its own; e.g. states that differ only in volume, 0.5 then 0.8, give
  // just {Volume: 0.8}.
  QVariantMap changed;
  if (before.playbackStatus != now.playbackStatus)
    changed["PlaybackStatus"] = text(now.playbackStatus);
  if (before.loopStatus != now.loopStatus) changed["LoopStatus"] = text(now.loopStatus);
  if (before.shuffle != now.shuffle) changed["Shuffle"] = now.shuffle;
  if (before.volume != now.volume) changed["Volume"] = now.volume;
  // Any difference in the track, even in one tag, sends the whole Metadata map again, since it is
  // one property.
  if (before.track != now.track) changed["Metadata"] = metadata(now.track);
  // Pointers to members let one loop compare every capability flag by name.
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
  // Only the player interface has writable properties; every name on the root interface is
  // read-only.
  return interface == kPlayerInterface &&
         (name == "LoopStatus" || name == "Shuffle" || name == "Volume" || name == "Rate");
}

}  // namespace mpris::qt

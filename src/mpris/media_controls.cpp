/*
 * Maps head::Player onto MPRIS values and requests. state() takes a snapshot: it turns playback
 * and loop into MPRIS names, volume levels 0..255 into 0.0..1.0, and milliseconds into
 * microseconds, and it fills the track only while a file is open. The request methods pass through
 * to the player, converting microseconds back into milliseconds. seek and setPosition do nothing
 * unless the player can seek, and setPosition acts only on the open track's current id.
 */
#include "mpris/media_controls.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "advplayer/file_uri.h"
#include "advplayer/line_text.h"

namespace mpris {
namespace {

// MPRIS counts in microseconds; a microsecond value is divided by this, truncating toward zero.
constexpr int64_t kMicrosecondsPerUnit = 1000;  // the player counts milliseconds

const char* statusName(head::Playback playback) {
  switch (playback) {
    case head::Playback::Playing:
      return "Playing";
    case head::Playback::Paused:
      return "Paused";
    default:
      return "Stopped";
  }
}

const char* loopName(head::Loop loop) {
  switch (loop) {
    case head::Loop::Track:
      return "Track";
    case head::Loop::Playlist:
      return "Playlist";
    default:
      return "None";
  }
}

}  // namespace

PlayerState MediaControls::state() const {
  const head::Player& p = player_;
  PlayerState state;
  state.playbackStatus = statusName(p.playback());
  state.loopStatus = loopName(p.loop());
  state.shuffle = p.shuffle();
  // With no volume device the volume reads as 0.
  state.volume = p.volumeLevel().value_or(0) / 255.0;
  state.canGoNext = p.canGoNext();
  state.canGoPrevious = p.canGoPrevious();
  state.canPlay = p.canPlay();
  state.canPause = p.canPause();
  state.canSeek = p.canSeek();
  std::string file = p.openFile();
  if (file.empty()) return state;
  Track track;
  // The id comes from the open serial rather than the file name, so opening the same file again
  // gives a new id.
  track.trackId = kTrackPathPrefix + std::to_string(p.openSerial());
  track.tags = p.openTags();
  // With no title tag, the playlist line's text is used instead.
  track.title = track.tags.title.empty() ? playlistLineText(file, 0, false) : track.tags.title;
  track.url = fileUriFor(file);
  if (!track.tags.coverFile.empty()) track.tags.coverFile = fileUriFor(track.tags.coverFile);
  track.lengthMicroseconds = p.lengthMs() * kMicrosecondsPerUnit;
  state.track = track;
  return state;
}

int64_t MediaControls::positionMicroseconds() const {
  return player_.positionMs() * kMicrosecondsPerUnit;
}

void MediaControls::play() {
  player_.play();
}
void MediaControls::pause() {
  player_.pause();
}
void MediaControls::playPause() {
  if (player_.playback() == head::Playback::Playing) return player_.pause();
  player_.play();
}
void MediaControls::stop() {
  player_.stop();
}
void MediaControls::next() {
  player_.next();
}
void MediaControls::previous() {
  player_.previous();
}

void MediaControls::seek(int64_t offsetMicroseconds) {
  if (!player_.canSeek()) return;
  // Example: at 5000 ms an offset of +10,000,000 µs gives 15000 ms, which is then clamped to the
  // length; an offset of -1500 µs moves back 1 ms.
  int64_t target = player_.positionMs() + offsetMicroseconds / kMicrosecondsPerUnit;
  target = std::clamp<int64_t>(target, 0, player_.lengthMs());
  player_.seekTo(static_cast<int32_t>(target));
}

void MediaControls::setPosition(const std::string& trackId, int64_t positionMicroseconds) {
  if (!player_.canSeek()) return;
  // The id is checked against a fresh state, so a request carrying an old track's id is ignored.
  std::optional<Track> open = state().track;
  if (!open || open->trackId != trackId) return;
  // Out-of-range positions are rejected rather than clamped.
  if (positionMicroseconds < 0 || positionMicroseconds > open->lengthMicroseconds) return;
  player_.seekTo(static_cast<int32_t>(positionMicroseconds / kMicrosecondsPerUnit));
}

bool MediaControls::setLoopStatus(const std::string& status) {
  if (status == "Track") {
    player_.setLoop(head::Loop::Track);
  } else if (status == "Playlist") {
    player_.setLoop(head::Loop::Playlist);
  } else if (status == "None") {
    player_.setLoop(head::Loop::None);
  } else {
    return false;
  }
  return true;
}

void MediaControls::setShuffle(bool on) {
  player_.setShuffle(on);
}

bool MediaControls::setVolume(double volume) {
  // NaN has no level and is refused; infinities are clamped like any other value.
  if (std::isnan(volume)) return false;
  // Example: 0.5 gives 127.5, which nearbyint rounds to 128 under the default rounding mode.
  double level = std::nearbyint(std::clamp(volume, 0.0, 1.0) * 255);
  return player_.setVolumeLevel(static_cast<int32_t>(level));
}

void MediaControls::openFile(const std::string& path) {
  player_.openFiles(std::vector<std::string>{path});
}

}  // namespace mpris

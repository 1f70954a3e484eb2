#include "mpris/media_controls.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "advplayer/file_uri.h"
#include "advplayer/line_text.h"
#include "head/head_form.h"

namespace mpris {
namespace {

constexpr int64_t kMicrosecondsPerUnit = 1000;  // the device counts milliseconds

// Sets a toggle's mark (the exclusion rule applies) and runs its command.
void setToggle(forms::Action& toggle, bool on) {
  toggle.setChecked(on);
  if (toggle.OnExecute) toggle.OnExecute();
}

}  // namespace

PlayerState MediaControls::state() const {
  PlayerState state;
  state.volume = head_.shownVolumeLevel() / 255.0;
  if (!head_.Engine) return state;
  const Orvane& engine = *head_.Engine;
  state.loopStatus = engine.RepeatOne ? "Track" : engine.RepeatAll ? "Playlist" : "None";
  state.shuffle = engine.Shuffle;

  media::MediaDevice& device = head_.mplayer;
  media::Mode mode = device.DeviceMode();
  if (mode == media::ModePlaying) state.playbackStatus = "Playing";
  if (mode == media::ModePaused) state.playbackStatus = "Paused";
  if (mode == media::ModeNotReady) return state;

  Track track;
  int32_t index = engine.CurrentIndex;
  track.trackId = kTrackPathPrefix + (index >= 0 ? std::to_string(index) : std::string("none"));
  track.title = playlistLineText(device.FileName, 0, false);
  track.url = fileUriFor(device.FileName);
  track.lengthMicroseconds = device.DeviceLength() * kMicrosecondsPerUnit;
  state.track = track;
  return state;
}

int64_t MediaControls::positionMicroseconds() const {
  media::MediaDevice& device = head_.mplayer;
  if (device.DeviceMode() == media::ModeNotReady) return 0;
  return device.DevicePosition() * kMicrosecondsPerUnit;
}

void MediaControls::play() {
  if (head_.mplayer.DeviceMode() != media::ModePlaying) head_.PlayExecute();
}

void MediaControls::pause() {
  if (head_.mplayer.DeviceMode() == media::ModePlaying) head_.PauseExecute();
}

void MediaControls::playPause() {
  media::Mode mode = head_.mplayer.DeviceMode();
  if (mode == media::ModePlaying || mode == media::ModePaused) {
    head_.PauseExecute();
  } else {
    head_.PlayExecute();
  }
}

void MediaControls::stop() {
  head_.StopExecute();
}
void MediaControls::next() {
  head_.nextExecute();
}
void MediaControls::previous() {
  head_.prevExecute();
}

void MediaControls::seek(int64_t offsetMicroseconds) {
  media::MediaDevice& device = head_.mplayer;
  if (device.DeviceMode() != media::ModePlaying) return;
  int64_t length = device.DeviceLength();
  if (length <= 0) return;  // nothing to measure a seek against
  int64_t target = device.DevicePosition() + offsetMicroseconds / kMicrosecondsPerUnit;
  if (target >= length) return head_.nextExecute();
  head_.seekPlaying(static_cast<int32_t>(std::max<int64_t>(target, 0)));
}

void MediaControls::setPosition(const std::string& trackId, int64_t positionMicroseconds) {
  media::MediaDevice& device = head_.mplayer;
  if (device.DeviceMode() != media::ModePlaying) return;
  std::optional<Track> open = state().track;
  if (!open || open->trackId != trackId) return;
  if (positionMicroseconds < 0) return;
  int64_t target = positionMicroseconds / kMicrosecondsPerUnit;
  if (target > device.DeviceLength()) return;
  head_.seekPlaying(static_cast<int32_t>(target));
}

bool MediaControls::setLoopStatus(const std::string& status) {
  if (status == "Track") {
    setToggle(head_.repeatone, true);
  } else if (status == "Playlist") {
    setToggle(head_.repeatone, false);
    setToggle(head_.repeatall, true);
  } else if (status == "None") {
    setToggle(head_.repeatone, false);
    setToggle(head_.repeatall, false);
  } else {
    return false;
  }
  return true;
}

void MediaControls::setShuffle(bool on) {
  setToggle(head_.Rand, on);
}

void MediaControls::setVolume(double volume) {
  if (std::isnan(volume)) return;
  double level = std::nearbyint(std::clamp(volume, 0.0, 1.0) * 255);
  head_.writeVolumeLevel(static_cast<int32_t>(level));
}

void MediaControls::openFile(const std::string& path) {
  if (!head_.Engine) return;
  Orvane& engine = *head_.Engine;
  engine.AddFiles(std::vector<std::string>{path});
  engine.PlayIndex(static_cast<int32_t>(engine.Paths().size()) - 1);
  head_.playerChanged();
}

}  // namespace mpris

// The desktop's media controls in the program's own terms: the MPRIS 2
// player's readings and requests over the player interface, with MPRIS's
// meanings (a request the matching Can... property says cannot act does
// nothing; seeks beyond the end act as the entry ending). No bus, no Qt.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "head/player.h"

namespace mpris {

// Track ids live under the player's own path: MPRIS keeps /org/mpris for itself.
inline constexpr const char* kTrackPathPrefix = "/org/orvane/track/";

// The open entry.
struct Track {
  std::string trackId;    // unique for every opening of an entry
  std::string title;      // its title tag, else the list line's name without its number (bytes)
  std::string url;        // the file's URI
  media::MediaTags tags;  // what else the file says of itself; the cover as a file:// URI
  int64_t lengthMicroseconds = 0;
  bool operator==(const Track&) const = default;
};

struct PlayerState {
  std::string playbackStatus = "Stopped";  // "Playing", "Paused", "Stopped"
  std::string loopStatus = "None";         // "Track", "Playlist", "None"
  bool shuffle = false;
  double volume = 0;           // the system volume's 0..255 levels as 0.0..1.0; 0 with none
  std::optional<Track> track;  // none while no file is open
  bool canGoNext = false;
  bool canGoPrevious = false;
  bool canPlay = false;
  bool canPause = false;
  bool canSeek = false;
  bool operator==(const PlayerState&) const = default;
};

class MediaControls {
 public:
  explicit MediaControls(head::Player& player) : player_(player) {}

  PlayerState state() const;
  int64_t positionMicroseconds() const;
  bool volumeWritable() const { return player_.volumeLevel().has_value(); }

  void play();
  void pause();
  void playPause();  // playing: Pause; otherwise Play
  void stop();
  void next();
  void previous();
  // From where the entry is; before its start goes to the start, at or past
  // its end acts as the entry ending.
  void seek(int64_t offsetMicroseconds);
  // Only for the open entry's id, within 0..length (the length ends the entry).
  void setPosition(const std::string& trackId, int64_t positionMicroseconds);
  // False for a status that is none of "Track", "Playlist", "None".
  bool setLoopStatus(const std::string& status);
  void setShuffle(bool on);
  // Below 0 sets 0, above 1 sets 1; false without a volume device.
  bool setVolume(double volume);
  // Adds a file at the end of the playlist and plays it.
  void openFile(const std::string& path);

 private:
  head::Player& player_;
};

}  // namespace mpris

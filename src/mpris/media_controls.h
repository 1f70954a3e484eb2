// What the desktop's media controls see of the player and what they may ask
// of it, in the program's own terms: no bus, no Qt. Every request runs the
// command the window's zone or menu item runs (so the transport's rules and
// boxes apply unchanged); every reading comes from what the window, the
// engine and the device show at that moment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class THeadForm;

namespace mpris {

inline constexpr const char* kTrackPathPrefix = "/org/mpris/MediaPlayer2/Track/";

// The open entry.
struct Track {
  std::string trackId;  // an object path under the player's own
  std::string title;    // the list line's name without its number (bytes)
  std::string url;      // the file's URI
  int64_t lengthMicroseconds = 0;
  bool operator==(const Track&) const = default;
};

struct PlayerState {
  std::string playbackStatus = "Stopped";  // "Playing", "Paused", "Stopped"
  std::string loopStatus = "None";         // "Track", "Playlist", "None"
  bool shuffle = false;
  double volume = 0;           // the slider's 0..255 levels as 0.0..1.0
  std::optional<Track> track;  // none while no file is open
  bool operator==(const PlayerState&) const = default;
};

class MediaControls {
 public:
  explicit MediaControls(THeadForm& head) : head_(head) {}

  PlayerState state() const;
  int64_t positionMicroseconds() const;

  void play();       // playing: nothing; else the Play command
  void pause();      // only while playing: the Pause command
  void playPause();  // playing or paused: Pause; else Play
  void stop();
  void next();
  void previous();
  // Both act only while playing, as the seek bar does. A seek that would
  // pass the end goes to the next entry; one before the start goes to it.
  void seek(int64_t offsetMicroseconds);
  // Only for the open entry, and only within it; otherwise nothing.
  void setPosition(const std::string& trackId, int64_t positionMicroseconds);
  // Sets Repeat One and Repeat All as their menu items do; false for a
  // status that is none of "Track", "Playlist", "None".
  bool setLoopStatus(const std::string& status);
  void setShuffle(bool on);
  void setVolume(double volume);
  // Adds a file at the end of the playlist and plays it.
  void openFile(const std::string& path);

 private:
  THeadForm& head_;
};

}  // namespace mpris

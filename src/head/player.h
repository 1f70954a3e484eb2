// The player as a remote control sees it (the desktop's media controls, a
// second start handing its files over): what it can read, what it may ask,
// and one hook that tells of every change. No Qt and no bus here.
//
// The readings are what the window, the engine and the devices show at the
// moment of asking. The commands are a remote's: none of them shows a box,
// and each acts only where the matching can...() reading says it may.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "media/media_tags.h"

namespace head {

enum class Playback { Stopped, Playing, Paused };
// Repeat One wins over Repeat All, as in the engine.
enum class Loop { None, Track, Playlist };

class Player {
 public:
  virtual ~Player() = default;

  virtual Playback playback() const = 0;
  virtual bool repeatOne() const = 0;
  virtual bool repeatAll() const = 0;
  virtual bool shuffle() const = 0;
  // The level (0..255) of the system volume; none while no volume device
  // answers (a level then could be neither read nor written).
  virtual std::optional<int32_t> volumeLevel() const = 0;
  virtual int32_t entryCount() const = 0;
  virtual int32_t currentIndex() const = 0;  // the open entry's place in the list
  // The open entry's file (empty while none is open), and a number that
  // differs for every opening of an entry during the run.
  virtual std::string openFile() const = 0;
  virtual uint64_t openSerial() const = 0;
  // What the open entry's file says of itself (nothing while none is open).
  virtual media::MediaTags openTags() const { return {}; }
  virtual int32_t lengthMs() const = 0;  // 0 while nothing is open or it is not known
  virtual int32_t positionMs() const = 0;

  Loop loop() const {
    return repeatOne() ? Loop::Track : repeatAll() ? Loop::Playlist : Loop::None;
  }

  // What the commands below would do something for.
  bool hasOpenEntry() const { return !openFile().empty(); }
  bool canPlay() const;   // something to play: an open entry or the list
  bool canPause() const;  // the same: pausing acts only while playing
  bool canSeek() const;   // while playing an entry of known length
  bool canGoNext() const;
  bool canGoPrevious() const;

  virtual void play() = 0;  // resumes, plays the open entry, or starts the list
  virtual void pause() = 0;
  virtual void stop() = 0;  // from playing and from paused
  // Open the next or previous entry; it plays only when one was playing.
  virtual void next() = 0;
  virtual void previous() = 0;
  // Within the open entry; at or past its end the entry ends as if it had run out.
  virtual void seekTo(int32_t positionMs) = 0;
  // Track sets Repeat One, Playlist Repeat All without Repeat One, None
  // clears both: the marks, the engine's flags and the indicator, as the
  // menu items set them.
  virtual void setLoop(Loop loop) = 0;
  virtual void setShuffle(bool on) = 0;
  virtual bool setVolumeLevel(int32_t level) = 0;  // false while there is no volume device
  // Adds the items (file names) at the end and plays the first of them.
  virtual void openFiles(const std::vector<std::string>& items) = 0;
  // What another start of the program hands over (paths, folders,
  // playlists): added at the end as the desktop gives them, what is no media
  // left out, the first added one played.
  virtual void openDesktopItems(const std::vector<std::string>& items) = 0;

  // Raised after every change a reading above may show but the position's
  // running on: the transport, an entry's end or length, the toggles, the
  // volume, the list. OnSeeked follows every jump of the position.
  std::function<void()> OnChanged;
  std::function<void()> OnSeeked;

 protected:
  void changed() const {
    if (OnChanged) OnChanged();
  }
  void seeked() const {
    if (OnSeeked) OnSeeked();
  }
};

}  // namespace head

// The player as a remote control sees it (the desktop's media controls, a
// second start handing its files over, any other remote): what it can read,
// what it may ask, when it may be asked, and hooks that tell every watcher
// of every change. No Qt and no bus here: a remote is its transport alone.
//
// The readings are what the window, the engine and the devices show at the
// moment of asking. The commands are a remote's: none of them shows a box,
// and each acts only where the matching can...() reading says it may. While
// busy() a remote runs no command (it refuses it), except handOver, which
// waits for the player to be free.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "forms/platform.h"
#include "head/desktop_files.h"
#include "media/media_tags.h"

namespace head {

enum class Playback { Stopped, Playing, Paused };
// Repeat One wins over Repeat All, as in the engine.
enum class Loop { None, Track, Playlist };

// What became of another start's items, told to it once: Added or
// NothingAdded once they have been taken (with what was refused and why),
// Later while they wait for a player that is not free (a box is open): they
// are then added when it is, and their refusals go to the player's own
// standard error.
struct HandOverAnswer {
  enum class Outcome { Added, NothingAdded, Later };
  Outcome outcome = Outcome::Later;
  std::vector<DesktopRefusal> refused;
};
using HandOverAnswered = std::function<void(HandOverAnswer)>;

class Player {
 public:
  // What a watcher is told: every change a reading may show but the
  // position's running on (the transport, an entry's end or length, the
  // toggles, the volume, the list), and every jump of the position.
  struct Hooks {
    std::function<void()> changed;
    std::function<void()> seeked;
  };
  // A watcher's hooks stay in place as long as its Watch lives.
  class Watch {
   public:
    Watch() = default;
    Watch(Watch&& other) noexcept;
    Watch& operator=(Watch&& other) noexcept;
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
    ~Watch();

   private:
    friend class Player;
    Watch(Player* player, uint64_t id) : player_(player), id_(id) {}
    Player* player_ = nullptr;
    uint64_t id_ = 0;
  };

  virtual ~Player() = default;

  [[nodiscard]] Watch watch(Hooks hooks);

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
  // names one opening of one entry during the run: the same entry opened
  // again keeps it, until another entry is opened.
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
  // The file next() or previous() would open now (empty: none, or not
  // known), so that a remote can have it made ready first (tryFile); under
  // Shuffle next()'s draw is made now and kept for it.
  virtual std::string nextFile() { return {}; }
  virtual std::string previousFile() const { return {}; }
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
  // Whether a file plays, tried without touching the list or what plays;
  // the answer comes later, on the window's thread (see MediaDevice).
  virtual void tryFile(const std::string& file, std::function<void(bool plays)> answer) = 0;
  // What another start of the program hands over (paths, folders,
  // playlists): added at the end as the desktop gives them, what is no media
  // left out, the first added one played.
  virtual void openDesktopItems(const std::vector<std::string>& items) = 0;

  // A box, dialog, menu or modal window of the player is open: a remote's
  // request would run under it, so a remote refuses it.
  virtual bool busy() const = 0;
  // The main window raised and focused, with the launcher's data that lets
  // the desktop allow it; and closed as its exit zone closes it.
  virtual void raise(const forms::Activation& activation) = 0;
  virtual void quit() = 0;
  // Another start's items and activation, kept until the player is free
  // (after its own start and any open box) and then taken in the order they
  // came, the window raised; false, keeping nothing, when too many wait.
  // `answered` hears once what became of them, on the window's thread; it
  // may be called before handOver returns.
  virtual bool handOver(std::vector<std::string> items, forms::Activation activation,
                        HandOverAnswered answered = {}) = 0;
  // Takes what waits if the player is free now; the player also takes it
  // by itself once it becomes free. A remote calls it after it answered.
  virtual void takeHandOvers() = 0;
  // Finishes what the player still takes in at its start (the list it read,
  // waited for if need be); a remote calls it before it reads or asks, so
  // that it sees and acts on the list as read.
  virtual void settle() {}

 protected:
  void changed() const { tell(&Hooks::changed); }
  void seeked() const { tell(&Hooks::seeked); }

 private:
  void tell(std::function<void()> Hooks::*hook) const;
  void unwatch(uint64_t id);

  std::vector<std::pair<uint64_t, Hooks>> watchers_;
  uint64_t lastWatch_ = 0;
};

}  // namespace head

// The main window's player for remote controls: readings from the window,
// the engine and the devices; commands mapped onto the engine's operations
// with a remote's meanings where they differ from the zones' (no box, Stop
// from paused, Next and Previous keeping a paused or stopped player so).
#pragma once

#include "head/player.h"

class THeadForm;

namespace head {

class HeadPlayer : public Player {
 public:
  explicit HeadPlayer(THeadForm& head) : head_(head) {}

  Playback playback() const override;
  bool repeatOne() const override;
  bool repeatAll() const override;
  bool shuffle() const override;
  std::optional<int32_t> volumeLevel() const override;
  int32_t entryCount() const override;
  int32_t currentIndex() const override;
  std::string openFile() const override;
  uint64_t openSerial() const override;
  media::MediaTags openTags() const override;
  int32_t lengthMs() const override;
  int32_t positionMs() const override;

  void play() override;
  void pause() override;
  void stop() override;
  void next() override;
  void previous() override;
  void seekTo(int32_t positionMs) override;
  void setLoop(Loop loop) override;
  void setShuffle(bool on) override;
  bool setVolumeLevel(int32_t level) override;
  void openFiles(const std::vector<std::string>& items) override;
  void openDesktopItems(const std::vector<std::string>& items) override;

  // The window's side: the engine acted on the device; something else shown
  // may have changed; the position jumped.
  void deviceActed();
  void stateChanged() const { changed(); }
  void positionJumped() const { seeked(); }

 private:
  void cue(int32_t index, bool keepPaused);
  void endEntry();

  THeadForm& head_;
  // After Next or Previous from paused, the new entry is open and stopped at
  // its start, and reads as paused until anything else acts on the device.
  bool heldPaused_ = false;
};

}  // namespace head

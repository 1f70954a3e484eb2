// The main window's player for remote controls: readings from the window,
// the engine and the devices; commands mapped onto the engine's operations
// with a remote's meanings where they differ from the zones' (no box, Stop
// from paused, Next and Previous keeping a paused or stopped player so).
#pragma once

#include <deque>

#include "head/player.h"

class THeadForm;

namespace head {

class HeadPlayer : public Player {
 public:
  HeadPlayer(THeadForm& head, forms::Platform& platform);
  ~HeadPlayer() override;
  HeadPlayer(const HeadPlayer&) = delete;
  HeadPlayer& operator=(const HeadPlayer&) = delete;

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
  std::string nextFile() override;
  std::string previousFile() const override;
  void seekTo(int32_t positionMs) override;
  void setLoop(Loop loop) override;
  void setShuffle(bool on) override;
  bool setVolumeLevel(int32_t level) override;
  void openFiles(const std::vector<std::string>& items) override;
  void tryFile(const std::string& file, std::function<void(bool)> answer) override;
  void openDesktopItems(const std::vector<std::string>& items) override;
  bool busy() const override;
  void raise(const forms::Activation& activation) override;
  void quit() override;
  bool handOver(std::vector<std::string> items, forms::Activation activation,
                HandOverAnswered answered) override;
  void takeHandOvers() override;
  void settle() override;

  // The start has added its own files: hand-overs may be taken from now on.
  void started();
  // The window closes: what waits is added to the list, later ones are refused.
  void closing();
  // At most this many items wait for the player to be free.
  static constexpr size_t kMostItemsWaiting = 100000;

  // The window's side: the engine acted on the device; something else shown
  // may have changed; the position jumped.
  void deviceActed();
  void stateChanged() const { changed(); }
  void positionJumped() const { seeked(); }

 private:
  std::string entryFile(int32_t index) const;
  void cue(int32_t index, bool keepPaused);
  void endEntry();

  struct HandOver {
    std::vector<std::string> items;
    forms::Activation activation;
    HandOverAnswered answered;  // none once told
  };
  void answerWaitingLater();
  void take(HandOver handOver, bool play);

  struct Opening {
    std::string file;
    int32_t index = -1;
    bool operator==(const Opening&) const = default;
  };

  THeadForm& head_;
  forms::Platform& platform_;
  uint64_t opensSeen_ = 0;
  uint64_t serial_ = 0;
  Opening lastOpening_;
  std::deque<HandOver> waiting_;
  size_t itemsWaiting_ = 0;
  bool started_ = false;
  bool closing_ = false;
  // After Next or Previous from paused, the new entry is open and stopped at
  // its start, and reads as paused until anything else acts on the device.
  bool heldPaused_ = false;
};

}  // namespace head

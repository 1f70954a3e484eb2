// A player for the media controls' tests: settable readings, and every
// command recorded (with its argument) in order.
#pragma once

#include <string>
#include <vector>

#include "head/player.h"

// Each reading returns the public field a test set, and each command appends a line to commands,
// with its argument where it has one.
class FakePlayer : public head::Player {
 public:
  head::Playback mode = head::Playback::Stopped;
  // By default the player repeats all, with repeat-one and shuffle off.
  bool one = false, all = true, random = false;
  // A value stands for a working volume device, and nullopt for none. setVolumeLevel records the
  // command either way and reports success only while a value is set.
  std::optional<int32_t> level = 128;
  int32_t count = 0, index = 0;
  // openFile returns this as set; the tests treat the empty string as nothing open.
  std::string file;  // empty: nothing open
  uint64_t serial = 0;
  media::MediaTags tags;  // what the open file says of itself
  int32_t length = 0, position = 0;
  std::vector<std::string> commands;

  head::Playback playback() const override { return mode; }
  bool repeatOne() const override { return one; }
  bool repeatAll() const override { return all; }
  bool shuffle() const override { return random; }
  std::optional<int32_t> volumeLevel() const override { return level; }
  int32_t entryCount() const override { return count; }
  int32_t currentIndex() const override { return index; }
  std::string openFile() const override { return file; }
  media::MediaTags openTags() const override { return tags; }
  uint64_t openSerial() const override { return serial; }
  int32_t lengthMs() const override { return length; }
  int32_t positionMs() const override { return position; }

  void play() override { commands.push_back("play"); }
  void pause() override { commands.push_back("pause"); }
  void stop() override { commands.push_back("stop"); }
  void next() override { commands.push_back("next"); }
  void previous() override { commands.push_back("previous"); }
  void seekTo(int32_t ms) override { commands.push_back("seekTo " + std::to_string(ms)); }
  void setLoop(head::Loop loop) override {
    commands.push_back("setLoop " + std::to_string(static_cast<int>(loop)));
  }
  void setShuffle(bool on) override { commands.push_back(on ? "shuffle on" : "shuffle off"); }
  // The bool answer follows level alone, whatever l is; the level itself is left unchanged.
  bool setVolumeLevel(int32_t l) override {
    commands.push_back("volume " + std::to_string(l));
    return level.has_value();
  }
  void openFiles(const std::vector<std::string>& items) override {
    for (const std::string& item : items) commands.push_back("open " + item);
  }
  void openDesktopItems(const std::vector<std::string>& items) override {
    for (const std::string& item : items) commands.push_back("open from the desktop " + item);
  }
  // Settable so a test can make busy() report true.
  bool isBusy = false;
  bool busy() const override { return isBusy; }
  void raise(const forms::Activation& a) override { commands.push_back("raise " + a.token); }
  void quit() override { commands.push_back("quit"); }
  // Records each item and answers true without calling the HandOverAnswered callback.
  bool handOver(std::vector<std::string> items, forms::Activation,
                head::HandOverAnswered) override {
    for (const std::string& item : items) commands.push_back("hand over " + item);
    return true;
  }
  // Calls answer(true) before returning, so the caller's continuation runs inside this call.
  void tryFile(const std::string& f, std::function<void(bool)> answer) override {
    commands.push_back("try " + f);
    answer(true);
  }
  void takeHandOvers() override { commands.push_back("take hand-overs"); }
  // As the player tells its watchers.
  void tellChanged() const { changed(); }
  // Like tellChanged, this calls the base class's notification, letting a test act as the player
  // reporting a seek to its watchers.
  void tellSeeked() const { seeked(); }
};

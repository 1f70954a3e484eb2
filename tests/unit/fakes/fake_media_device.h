// A scripted media device for tests.
//
// It behaves like a simple player (open -> stopped, play -> playing, pause ->
// paused, close or a failed open -> not ready) and records every call in
// order. A test can script the answers of the next DeviceMode queries, one
// per query, to show a mode that changes between two queries of one
// operation; when the script runs out, the modelled mode answers again.
#pragma once

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "media/media_device.h"

class FakeMediaDevice : public media::MediaDevice {
 public:
  // Every call: "Open <file>", "Close", "Play", "Pause", "Stop", "Seek <p>",
  // and the queries "Mode", "Position", "Length".
  std::vector<std::string> calls;

  media::Mode mode = media::ModeNotReady;  // what DeviceMode answers when unscripted
  int32_t position = 0;
  bool failed = false;  // what DeviceFailed answers; an open clears it
  int32_t length = 0;
  std::set<std::string> failingFiles;  // DeviceOpen throws for these
  std::vector<std::string> prepared;   // every DevicePrepare, in order (not in calls)

  void scriptModes(const std::vector<media::Mode>& modes) {
    scripted_.assign(modes.begin(), modes.end());
  }

  // The calls that act on the device, without the queries.
  std::vector<std::string> commands() const {
    std::vector<std::string> acting;
    for (const std::string& call : calls) {
      if (call != "Mode" && call != "Position" && call != "Length") acting.push_back(call);
    }
    return acting;
  }
  int modeQueries() const {
    int count = 0;
    for (const std::string& call : calls) count += call == "Mode";
    return count;
  }
  bool isOpen() const { return mode != media::ModeNotReady; }

  // Delivers a completion report as the event loop would: OnNotify is read now.
  void fireNotify() {
    std::function<void()> notify = OnNotify;
    if (notify) notify();
  }

  // The device fails while it plays (its sound server lost): stopped where
  // it was, and its report goes.
  void breakDown() {
    failed = true;
    mode = media::ModeStopped;
    fireNotify();
  }

  void DeviceOpen() override {
    calls.push_back("Open " + FileName);
    failed = false;
    mode = media::ModeNotReady;
    if (failingFiles.count(FileName)) throw media::EMCIDeviceError("Cannot open " + FileName);
    mode = media::ModeStopped;
    position = 0;
  }
  void DeviceClose() override {
    calls.push_back("Close");
    mode = media::ModeNotReady;
  }
  void DevicePlay() override {
    calls.push_back("Play");
    requireOpen();
    if (position == length) position = 0;  // a played-out entry starts again
    mode = media::ModePlaying;
  }
  void DevicePause() override {
    calls.push_back("Pause");
    requireOpen();
    mode = media::ModePaused;
  }
  void DeviceStop() override {
    calls.push_back("Stop");
    requireOpen();
    mode = media::ModeStopped;
  }
  void DeviceSeek(int32_t to) override {
    calls.push_back("Seek " + std::to_string(to));
    requireOpen();
    position = to;
    mode = media::ModeStopped;
  }
  int32_t DevicePosition() override {
    calls.push_back("Position");
    return position;
  }
  int32_t DeviceLength() override {
    calls.push_back("Length");
    requireOpen();
    return length;
  }
  void DevicePrepare(const std::string& fileName) override { prepared.push_back(fileName); }
  // Tries wait here until a test answers them; failingFiles do not play.
  std::vector<std::pair<std::string, std::function<void(bool)>>> tries;
  void DeviceTryFile(const std::string& fileName, std::function<void(bool)> answer) override {
    tries.emplace_back(fileName, std::move(answer));
  }
  void answerTries() {
    auto waiting = std::move(tries);
    tries.clear();
    for (auto& [file, answer] : waiting) answer(!failingFiles.count(file));
  }
  bool DeviceFailed() override { return failed; }
  media::Mode DeviceMode() override {
    calls.push_back("Mode");
    if (scripted_.empty()) return mode;
    media::Mode next = scripted_.front();
    scripted_.pop_front();
    return next;
  }

 private:
  void requireOpen() const {
    if (!isOpen()) throw media::EMCIDeviceError(media::kNoDeviceOpen);
  }

  std::deque<media::Mode> scripted_;
};

// The media device as the engine drives it, telling after every operation
// that acts (and every completion report) that the player may have changed.
// It passes each call to the real device as it is; the file name is handed
// over before the open that reads it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "media/media_device.h"

namespace head {

class ObservedDevice : public media::MediaDevice {
 public:
  ObservedDevice(media::MediaDevice& device, std::function<void()> acted)
      : device_(device), acted_(std::move(acted)) {
    device_.OnNotify = [this] {
      auto notify = OnNotify;  // read at delivery: the handler may replace it
      if (notify) notify();
      acted_();
    };
    device_.OnTags = [this] {
      auto tags = OnTags;
      if (tags) tags();
      acted_();
    };
  }
  ~ObservedDevice() override {
    device_.OnNotify = nullptr;
    device_.OnTags = nullptr;
  }
  ObservedDevice(const ObservedDevice&) = delete;
  ObservedDevice& operator=(const ObservedDevice&) = delete;

  // Counts every open asked for, so that each opening of an entry is told apart.
  uint64_t opens() const { return opens_; }

  void DeviceOpen() override {
    ++opens_;
    device_.FileName = FileName;
    act([this] { device_.DeviceOpen(); });
  }
  void DeviceClose() override {
    act([this] { device_.DeviceClose(); });
  }
  void DevicePlay() override {
    act([this] { device_.DevicePlay(); });
  }
  void DevicePause() override {
    act([this] { device_.DevicePause(); });
  }
  void DeviceStop() override {
    act([this] { device_.DeviceStop(); });
  }
  void DeviceSeek(int32_t position) override {
    act([this, position] { device_.DeviceSeek(position); });
  }
  int32_t DevicePosition() override { return device_.DevicePosition(); }
  int32_t DeviceLength() override { return device_.DeviceLength(); }
  media::Mode DeviceMode() override { return device_.DeviceMode(); }
  void DevicePrepare(const std::string& fileName) override { device_.DevicePrepare(fileName); }
  bool DeviceFailed() override { return device_.DeviceFailed(); }
  media::MediaTags DeviceTags() override { return device_.DeviceTags(); }
  void DeviceTryFile(const std::string& fileName, std::function<void(bool)> answer) override {
    device_.DeviceTryFile(fileName, std::move(answer));
  }

 private:
  // Tells of the change whether or not the operation throws.
  template <typename Operation>
  void act(Operation operation) {
    try {
      operation();
    } catch (...) {
      acted_();
      throw;
    }
    acted_();
  }

  media::MediaDevice& device_;
  std::function<void()> acted_;
  uint64_t opens_ = 0;
};

}  // namespace head

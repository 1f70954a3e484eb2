// A media device made on a thread of its own, so that the window can show
// while the real one gets ready (GStreamer reads its registry and makes its
// playbin). An operation that needs the real device waits for it; the ones
// that have an answer while nothing is open (a mode or position query, a
// close) give it at once rather than wait, since nothing can be open before
// the real device is there. A press that comes before the device is ready
// (a Play at the window's first appearance) is therefore carried out, not
// lost. A device that cannot be made fails every operation that needs it
// with the error its making threw; the first such operation runs
// OnUnavailable before it fails.
//
// Every call runs on the user-interface thread, as the port says; only the
// making runs elsewhere. The engine's fields (FileName, OnNotify) are this
// object's: the real device sees FileName at every call, and its completion
// report reaches whatever OnNotify holds when it is delivered.
#pragma once

#include <functional>
#include <future>
#include <memory>
#include <optional>

#include "media/media_device.h"

namespace media {

class DeferredMediaDevice final : public MediaDevice {
 public:
  using Factory = std::function<std::unique_ptr<MediaDevice>()>;

  // Makes nothing yet: see start().
  explicit DeferredMediaDevice(Factory make);
  // Waits for a making under way, then lets the real device go.
  ~DeferredMediaDevice() override;
  DeferredMediaDevice(const DeferredMediaDevice&) = delete;
  DeferredMediaDevice& operator=(const DeferredMediaDevice&) = delete;

  // Begins making the real device in the background; later calls do
  // nothing. An operation that needs the device calls it too.
  void start();
  bool ready() const { return device_ != nullptr; }

  // Runs on the user-interface thread, once, when an operation first finds
  // that the real device could not be made.
  std::function<void()> OnUnavailable;

  void DeviceOpen() override;
  void DeviceClose() override;
  void DevicePlay() override;
  void DevicePause() override;
  void DeviceStop() override;
  void DeviceSeek(int32_t position) override;
  int32_t DevicePosition() override;
  int32_t DeviceLength() override;
  Mode DeviceMode() override;
  bool DeviceFailed() override;
  void DevicePrepare(const std::string& fileName) override;
  MediaTags DeviceTags() override;
  void DeviceTryFile(const std::string& fileName, std::function<void(bool)> answer) override;

 private:
  MediaDevice& device();  // waits for the real device; throws if it cannot be made
  void adopt(std::unique_ptr<MediaDevice> device);
  void passFields();

  Factory make_;
  std::future<std::unique_ptr<MediaDevice>> making_;
  std::unique_ptr<MediaDevice> device_;
  std::optional<EMCIDeviceError> failure_;
};

}  // namespace media

/*
 * Wraps a media device that a factory makes on another thread: device() waits for it once, keeps
 * the device or its error, and the forwarding calls go through it; calls that can answer without
 * it test device_ first.
 */
#include "media/deferred_media_device.h"

namespace media {

DeferredMediaDevice::DeferredMediaDevice(Factory make) : make_(std::move(make)) {}

DeferredMediaDevice::~DeferredMediaDevice() {
  if (making_.valid()) making_.wait();
}

void DeferredMediaDevice::start() {
  // After get() the future is invalid, so device_ and failure_ also guard: the factory runs once.
  if (making_.valid() || device_ || failure_) return;
  making_ = std::async(std::launch::async, make_);
}

MediaDevice& DeferredMediaDevice::device() {
  if (!device_ && !failure_) {
    start();
    try {
      // get() waits and rethrows what the factory threw; adopt turns a null result into an error.
      adopt(making_.get());
    } catch (const EMCIDeviceError& error) {
      failure_ = error;
    } catch (const std::exception& error) {
      failure_ = EMCIDeviceError(error.what());
    }
    // Only the call that records the failure gets here; later calls just rethrow the stored error.
    if (failure_ && OnUnavailable) OnUnavailable();
  }
  if (failure_) throw *failure_;
  // Copied on each access, so a FileName set here reaches the real device before its next
  // operation.
  passFields();
  return *device_;
}

void DeferredMediaDevice::adopt(std::unique_ptr<MediaDevice> device) {
  if (!device) throw EMCIDeviceError("no media device");
  device_ = std::move(device);
  // A copy of OnNotify, read at delivery: the handler may replace it.
  device_->OnNotify = [this] {
    auto notify = OnNotify;
    if (notify) notify();
  };
  device_->OnTags = [this] {
    auto tags = OnTags;
    if (tags) tags();
  };
}

void DeferredMediaDevice::passFields() {
  device_->FileName = FileName;
}

void DeferredMediaDevice::DeviceOpen() {
  device().DeviceOpen();
}

void DeferredMediaDevice::DeviceClose() {
  if (device_) device().DeviceClose();
}

void DeferredMediaDevice::DevicePlay() {
  device().DevicePlay();
}

void DeferredMediaDevice::DevicePause() {
  device().DevicePause();
}

void DeferredMediaDevice::DeviceStop() {
  device().DeviceStop();
}

void DeferredMediaDevice::DeviceSeek(int32_t position) {
  device().DeviceSeek(position);
}

int32_t DeferredMediaDevice::DevicePosition() {
  // With no real device nothing is open: position 0, and no making is started or awaited.
  return device_ ? device().DevicePosition() : 0;
}

int32_t DeferredMediaDevice::DeviceLength() {
  return device().DeviceLength();
}

Mode DeferredMediaDevice::DeviceMode() {
  return device_ ? device().DeviceMode() : ModeNotReady;
}

bool DeferredMediaDevice::DeviceFailed() {
  return device_ && device_->DeviceFailed();
}

// Nothing can be playing before the real device is there: nothing to prepare.
MediaTags DeferredMediaDevice::DeviceTags() {
  return device_ ? device_->DeviceTags() : MediaTags{};
}

void DeferredMediaDevice::DevicePrepare(const std::string& fileName) {
  // A prepare before the device exists is dropped and does not start the making.
  if (device_) device().DevicePrepare(fileName);
}

// A try needs the real device and waits for it as an open does.
void DeferredMediaDevice::DeviceTryFile(const std::string& fileName,
                                        std::function<void(bool)> answer) {
  MediaDevice* real = nullptr;
  try {
    real = &device();
  } catch (const EMCIDeviceError&) {
    answer(false);
    return;
  }
  real->DeviceTryFile(fileName, std::move(answer));
}

}  // namespace media

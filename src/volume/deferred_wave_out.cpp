/*
 * Stands in for a volume device while std::async makes the real one, then forwards every call to
 * it. The worker posts adopt or fail back to the owner's thread through a weak pointer to a shared
 * cell holding this, which the destructor clears. Until the real device answers once, the last
 * write to device 0 waits in kept_, and writeKept replays it on adoption and on each change
 * notice.
 */
#include "volume/deferred_wave_out.h"

#include <cstdio>

namespace volume {

DeferredWaveOut::DeferredWaveOut(Factory make, WaveOutCaps meanwhile, PostFunction post)
    : make_(std::move(make)),
      meanwhile_(std::move(meanwhile)),
      post_(std::move(post)),
      self_(std::make_shared<DeferredWaveOut*>(this)) {}

DeferredWaveOut::~DeferredWaveOut() {
  *self_ = nullptr;
  // Waiting keeps the worker from running past the object; its posted task may still run later,
  // but it finds the cleared cell.
  if (making_.valid()) making_.wait();
}

void DeferredWaveOut::start() {
  if (making_.valid()) return;
  std::weak_ptr<DeferredWaveOut*> self = self_;
  // make and post are copied, so the worker touches no member of this.
  making_ = std::async(std::launch::async, [make = make_, post = post_, self] {
    std::unique_ptr<WaveOut> device;
    try {
      device = make();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "orvane: no volume control: %s\n", error.what());
    }
    const bool made = device != nullptr;
    post([self, made] {
      // The lock fails once the object is gone, and the cell is null once the destructor has
      // begun; either way nothing runs.
      if (auto owner = self.lock(); owner && *owner) made ? (*owner)->adopt() : (*owner)->fail();
    });
    return device;
  });
}

void DeferredWaveOut::adopt() {
  // The worker has already returned when this is posted, so get() does not wait.
  device_ = making_.get();
  // Read at delivery: the window may replace or clear OnVolumeChange.
  // The kept writes go first, so the window reads the level it wrote.
  device_->OnVolumeChange = [this] {
    writeKept();
    auto tell = OnVolumeChange;
    if (tell) tell();
  };
  writeKept();
  if (OnVolumeChange) OnVolumeChange();
}

void DeferredWaveOut::fail() {
  failed_ = true;
  kept_.reset();
}

void DeferredWaveOut::writeKept() {
  // kept_ is dropped only when the device accepts it; a refused write stays kept for the next
  // change notice.
  if (kept_ && device_->SetVolume(0, *kept_)) {
    kept_.reset();
    answered_ = true;
  }
}

uint32_t DeferredWaveOut::GetNumDevs() {
  // One device before adoption, matching the single description in meanwhile_.
  return device_ ? device_->GetNumDevs() : 1;
}

bool DeferredWaveOut::GetDevCaps(uint32_t device, WaveOutCaps& caps) {
  if (device_) return device_->GetDevCaps(device, caps);
  if (device != 0) return false;
  caps = meanwhile_;
  return true;
}

bool DeferredWaveOut::GetVolume(uint32_t device, uint32_t& volume) {
  if (!device_) return false;
  writeKept();
  if (!device_->GetVolume(device, volume)) return false;
  answered_ = true;
  return true;
}

bool DeferredWaveOut::SetVolume(uint32_t device, uint32_t volume) {
  if (failed_) {
    // After a failed making every write fails; OnUnavailable runs once, at the first failed write
    // that finds it set.
    if (!toldFailed_ && OnUnavailable) {
      toldFailed_ = true;
      OnUnavailable();
    }
    return false;
  }
  if (device_ && device_->SetVolume(device, volume)) {
    answered_ = true;
    return true;
  }
  // Once the device has answered, a refused write is not kept, and neither is a write for any
  // device but 0; e.g. before adoption SetVolume(0, 300) keeps 300 and reports success.
  if (answered_ || device != 0) return false;
  kept_ = volume;
  return true;
}

}  // namespace volume

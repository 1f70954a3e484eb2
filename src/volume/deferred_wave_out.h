// A volume device made on a thread of its own, so that the window can show
// while the real one gets ready (its library loads, it starts connecting).
// Until it is there this one behaves as the real one does before it reaches
// the sound server: it offers the one device it was given (so the window
// chooses its volume device at once), a read fails and a write is dropped.
// Once the real one is there every call goes to it, and OnVolumeChange is
// told, so the knob reads the volume as soon as there is one. A device that
// cannot be made leaves this one as it was before, for the run.
//
// Every call runs on the user-interface thread, as the port says; only the
// making runs elsewhere, and the made device is taken over on the
// user-interface thread, through `post`.
#pragma once

#include <functional>
#include <future>
#include <memory>

#include "volume/wave_out.h"

namespace volume {

class DeferredWaveOut final : public WaveOut {
 public:
  using Factory = std::function<std::unique_ptr<WaveOut>()>;

  // Makes nothing yet: see start(). `meanwhile` describes the one device
  // offered until the real one is there.
  DeferredWaveOut(Factory make, WaveOutCaps meanwhile, PostFunction post);
  // Waits for a making under way, then lets the real device go.
  ~DeferredWaveOut() override;
  DeferredWaveOut(const DeferredWaveOut&) = delete;
  DeferredWaveOut& operator=(const DeferredWaveOut&) = delete;

  // Begins making the real device in the background; later calls do nothing.
  void start();
  bool ready() const { return device_ != nullptr; }

  uint32_t GetNumDevs() override;
  bool GetDevCaps(uint32_t device, WaveOutCaps& caps) override;
  bool GetVolume(uint32_t device, uint32_t& volume) override;
  bool SetVolume(uint32_t device, uint32_t volume) override;

 private:
  void adopt();

  Factory make_;
  const WaveOutCaps meanwhile_;
  const PostFunction post_;
  std::future<std::unique_ptr<WaveOut>> making_;
  std::unique_ptr<WaveOut> device_;
  // Cleared by the destructor: a taking-over posted late finds no one.
  const std::shared_ptr<DeferredWaveOut*> self_;
};

}  // namespace volume

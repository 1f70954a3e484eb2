// A volume device made on a thread of its own, so that the window can show
// while the real one gets ready (its library loads, it starts connecting).
// Until it is there this one offers the one device it was given (so the
// window chooses its volume device at once) and a read fails. A write made
// before the real device has answered once (before it is made, or while it
// is still reaching the sound server) to the one device offered meanwhile
// is kept, the last one only, and written as soon as the device takes it: when it is made, then each
// time it tells of a change, before the window is told. Once the real one
// is there every call goes to it, and OnVolumeChange is told, so the knob
// reads the volume as soon as there is one. A device that cannot be made
// leaves this one as it was before, for the run, drops what was kept, and
// runs OnUnavailable at the first write after that.
//
// Every call runs on the user-interface thread, as the port says; only the
// making runs elsewhere, and the made device is taken over on the
// user-interface thread, through `post`.
#pragma once

#include <functional>
#include <future>
#include <memory>
#include <optional>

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

  // Runs on the user-interface thread at the first write that finds the real
  // device could not be made (a press the window cannot carry out).
  std::function<void()> OnUnavailable;

  uint32_t GetNumDevs() override;
  bool GetDevCaps(uint32_t device, WaveOutCaps& caps) override;
  bool GetVolume(uint32_t device, uint32_t& volume) override;
  bool SetVolume(uint32_t device, uint32_t volume) override;

 private:
  void adopt();
  void fail();
  void writeKept();

  Factory make_;
  const WaveOutCaps meanwhile_;
  const PostFunction post_;
  std::future<std::unique_ptr<WaveOut>> making_;
  std::unique_ptr<WaveOut> device_;
  std::optional<uint32_t> kept_;  // a volume for device 0 the real device has not taken yet
  bool answered_ = false;    // the real device has read or written a volume
  bool failed_ = false;      // the real device could not be made
  bool toldFailed_ = false;  // OnUnavailable has run
  // Cleared by the destructor: a taking-over posted late finds no one.
  const std::shared_ptr<DeferredWaveOut*> self_;
};

}  // namespace volume

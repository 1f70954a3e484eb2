// The system output volume port, shaped after the four wave-output calls the
// volume slider uses: a device count, a device's capabilities, and reading
// and writing a 32-bit volume whose low half is the left channel and whose
// high half is the right one (0 silent, 65535 full).
//
// Every call runs on the user-interface thread and returns at once. A change
// of volume that the window did not write itself (another program, a new
// default output, the sound server coming back) is told through
// OnVolumeChange, posted to the user-interface thread, so the window needs no
// polling to follow it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "forms/post_function.h"

namespace volume {

inline constexpr uint32_t WAVECAPS_VOLUME = 4;  // capability flag: volume control

struct WaveOutCaps {
  std::string name;
  uint32_t dwSupport = 0;
};

using forms::PostFunction;

class WaveOut {
 public:
  virtual ~WaveOut() = default;

  // Runs on the user-interface thread when a device's volume may have changed
  // other than by SetVolume; read at delivery time, so it may be set or
  // cleared at any moment.
  std::function<void()> OnVolumeChange;

  virtual uint32_t GetNumDevs() = 0;
  // Each returns false when the call failed; the out value then means nothing.
  virtual bool GetDevCaps(uint32_t device, WaveOutCaps& caps) = 0;
  virtual bool GetVolume(uint32_t device, uint32_t& volume) = 0;
  virtual bool SetVolume(uint32_t device, uint32_t volume) = 0;
};

}  // namespace volume

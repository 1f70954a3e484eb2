// The system output volume port, shaped after the four wave-output calls the
// volume slider uses: a device count, a device's capabilities, and reading
// and writing a 32-bit volume whose low half is the left channel and whose
// high half is the right one (0 silent, 65535 full).
#pragma once

#include <cstdint>
#include <string>

namespace volume {

inline constexpr uint32_t WAVECAPS_VOLUME = 4;  // capability flag: volume control

struct WaveOutCaps {
  std::string name;
  uint32_t dwSupport = 0;
};

class WaveOut {
 public:
  virtual ~WaveOut() = default;

  virtual uint32_t GetNumDevs() = 0;
  // Each returns false when the call failed; the out value then means nothing.
  virtual bool GetDevCaps(uint32_t device, WaveOutCaps& caps) = 0;
  virtual bool GetVolume(uint32_t device, uint32_t& volume) = 0;
  virtual bool SetVolume(uint32_t device, uint32_t volume) = 0;
};

}  // namespace volume

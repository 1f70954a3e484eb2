// Wave-output devices for tests: each holds a 32-bit volume that reads back
// what was written, as a real device does; any device can lack volume control.
// Another program's change is told as the real adapter tells it, once posted
// to the user-interface thread, which here is the test's own.
#pragma once

#include <vector>

#include "volume/wave_out.h"

class FakeWaveOut : public volume::WaveOut {
 public:
  struct Device {
    uint32_t support = volume::WAVECAPS_VOLUME;
    uint32_t volume = 0;
  };
  std::vector<Device> devices;
  std::vector<uint32_t> writes;  // every volume written, in order
  bool failing = false;          // the server went away: every call fails

  uint32_t GetNumDevs() override { return failing ? 0 : static_cast<uint32_t>(devices.size()); }
  bool GetDevCaps(uint32_t device, volume::WaveOutCaps& caps) override {
    if (failing || device >= devices.size()) return false;
    caps.dwSupport = devices[device].support;
    return true;
  }
  bool GetVolume(uint32_t device, uint32_t& volume) override {
    if (failing || device >= devices.size()) return false;
    volume = devices[device].volume;
    return true;
  }
  void changeByAnotherProgram(uint32_t device, uint32_t volume) {
    devices[device].volume = volume;
    if (OnVolumeChange) OnVolumeChange();
  }
  bool SetVolume(uint32_t device, uint32_t volume) override {
    if (failing || device >= devices.size()) return false;
    writes.push_back(volume);
    devices[device].volume = volume;
    return true;
  }
};

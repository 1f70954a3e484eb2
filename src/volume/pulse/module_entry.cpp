// The PulseAudio adapter's entries, for the executable that loads it as a module.
#include <pulse/version.h>

#include "volume/pulse/module.h"
#include "volume/pulse/pulse_wave_out.h"

#define ORVANE_ENTRY extern "C" __attribute__((visibility("default")))

ORVANE_ENTRY volume::WaveOut* orvane_make_wave_out(const char* clientName,
                                                   const volume::PostFunction& post) {
  return new volume::PulseWaveOut(clientName, post);
}

ORVANE_ENTRY std::string orvane_library_version() {
  return std::string("PulseAudio client ") + pa_get_library_version();
}

static_assert(std::is_same_v<decltype(&orvane_make_wave_out), volume::PulseModuleEntry>);

// What the executable needs to load the PulseAudio adapter as a module: the
// module's file name, its one entry, and the device the adapter offers (known
// before the module is loaded, so the window can choose it at once). The
// header names no libpulse type, so the executable links no libpulse; it
// loads it with the module once its window shows.
#pragma once

#include "volume/wave_out.h"

namespace volume {

inline constexpr char kPulseModuleFile[] = "orvane-pulseaudio.so";
inline constexpr char kPulseModuleEntry[] = "orvane_make_wave_out";
inline constexpr char kPulseModuleVersion[] = "orvane_library_version";  // app::ModuleVersion

// Starts connecting as `clientName` and returns at once.
using PulseModuleEntry = WaveOut* (*)(const char* clientName, const PostFunction& post);

// The one device of the PulseAudio adapter, the default output, as it is
// described until the server has named it.
inline WaveOutCaps pulseDefaultOutput() {
  return {"Default output", WAVECAPS_VOLUME};
}

}  // namespace volume

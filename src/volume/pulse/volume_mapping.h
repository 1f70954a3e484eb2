// The wave-output volume against a PulseAudio sink's volume. A channel value
// runs 0..65535 with 65535 full; a sink channel runs 0..PA_VOLUME_NORM
// (65536) for 0..100%, and may go above. The scale is linear in the server's
// volume units, so the player's slider and a desktop mixer's percentage agree.
#pragma once

#include <pulse/channelmap.h>
#include <pulse/volume.h>

#include <cstdint>

namespace volume {

// round(channel × 65536 ÷ 65535).
pa_volume_t toPulseVolume(uint16_t channel);
// round(volume × 65535 ÷ 65536), a tie rounding up; 100% and above read 65535.
uint16_t fromPulseVolume(pa_volume_t volume);

// Left-side positions take the left half of `waveVolume`, right-side ones
// the right half, every other position (mono, centre, LFE, ...) their mean.
pa_cvolume toSinkVolume(uint32_t waveVolume, const pa_channel_map& map);
// The left half is the mean of the left-side channels, the right half that of
// the right-side ones; a side without channels reads the mean of them all.
uint32_t fromSinkVolume(const pa_cvolume& volume, const pa_channel_map& map);

}  // namespace volume

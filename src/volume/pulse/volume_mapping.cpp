#include "volume/pulse/volume_mapping.h"

#include <algorithm>

// Why these roundings give back every channel value exactly.
//
// Write c (0..65535): c × 65536 ÷ 65535 = c + c ÷ 65535, and c ÷ 65535 is
// below one half for c <= 32767 and above it for c >= 32768 (never exactly a
// half, 65535 being odd). So toPulseVolume(c) is c for c <= 32767 and c + 1
// for c >= 32768, which is 32769..65536.
//
// Read v (0..65536): v × 65535 ÷ 65536 = v − v ÷ 65536, and v ÷ 65536 is
// below one half for v <= 32767 and above it for v >= 32769 (at most 1). So
// fromPulseVolume(v) is v for v <= 32767 and v − 1 for 32769..65536.
//
// Together fromPulseVolume(toPulseVolume(c)) == c for all 65536 values of c,
// among them the slider's level × 256. The one sink value no write produces,
// 32768, is a tie; it reads 32768. Integer arithmetic in 64 bits keeps all of
// this exact: (n + d ÷ 2) ÷ d rounds n ÷ d to nearest, a tie up.

namespace volume {
namespace {

constexpr uint64_t kFull = 65535;           // the loudest channel value
constexpr uint64_t kNorm = PA_VOLUME_NORM;  // the sink's 100%
static_assert(kNorm == 65536);

uint16_t leftOf(uint32_t waveVolume) {
  return waveVolume & 0xFFFF;
}
uint16_t rightOf(uint32_t waveVolume) {
  return waveVolume >> 16;
}

enum Side { kLeft, kRight, kAll };

// The positions a listener hears from the left or the right; libpulse's own
// test for this is not public.
Side sideOf(pa_channel_position_t position) {
  switch (position) {
    case PA_CHANNEL_POSITION_FRONT_LEFT:
    case PA_CHANNEL_POSITION_REAR_LEFT:
    case PA_CHANNEL_POSITION_FRONT_LEFT_OF_CENTER:
    case PA_CHANNEL_POSITION_SIDE_LEFT:
    case PA_CHANNEL_POSITION_TOP_FRONT_LEFT:
    case PA_CHANNEL_POSITION_TOP_REAR_LEFT:
      return kLeft;
    case PA_CHANNEL_POSITION_FRONT_RIGHT:
    case PA_CHANNEL_POSITION_REAR_RIGHT:
    case PA_CHANNEL_POSITION_FRONT_RIGHT_OF_CENTER:
    case PA_CHANNEL_POSITION_SIDE_RIGHT:
    case PA_CHANNEL_POSITION_TOP_FRONT_RIGHT:
    case PA_CHANNEL_POSITION_TOP_REAR_RIGHT:
      return kRight;
    default:
      return kAll;
  }
}

}  // namespace

pa_volume_t toPulseVolume(uint16_t channel) {
  return static_cast<pa_volume_t>((channel * kNorm + kFull / 2) / kFull);
}

uint16_t fromPulseVolume(pa_volume_t volume) {
  if (volume >= kNorm) return kFull;  // PA_VOLUME_INVALID is above it too
  return static_cast<uint16_t>((volume * kFull + kNorm / 2) / kNorm);
}

pa_cvolume toSinkVolume(uint32_t waveVolume, const pa_channel_map& map) {
  const uint16_t left = leftOf(waveVolume);
  const uint16_t right = rightOf(waveVolume);
  const auto middle = static_cast<uint16_t>((uint32_t{left} + right + 1) / 2);
  pa_cvolume volume;
  pa_cvolume_init(&volume);
  volume.channels = std::min<uint8_t>(map.channels, PA_CHANNELS_MAX);
  for (unsigned i = 0; i < volume.channels; ++i) {
    const Side side = sideOf(map.map[i]);
    volume.values[i] = toPulseVolume(side == kLeft ? left : side == kRight ? right : middle);
  }
  return volume;
}

uint32_t fromSinkVolume(const pa_cvolume& volume, const pa_channel_map& map) {
  const unsigned channels = std::min({volume.channels, map.channels, uint8_t{PA_CHANNELS_MAX}});
  uint64_t sum[3] = {};
  uint64_t count[3] = {};
  for (unsigned i = 0; i < channels; ++i) {
    const Side side = sideOf(map.map[i]);
    if (side != kAll) {
      sum[side] += volume.values[i];
      ++count[side];
    }
    sum[kAll] += volume.values[i];
    ++count[kAll];
  }
  if (count[kAll] == 0) return 0;
  const auto mean = [&](Side side) {
    if (count[side] == 0) side = kAll;
    return static_cast<pa_volume_t>((sum[side] + count[side] / 2) / count[side]);
  };
  return fromPulseVolume(mean(kLeft)) | uint32_t{fromPulseVolume(mean(kRight))} << 16;
}

}  // namespace volume

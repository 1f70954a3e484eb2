// The arithmetic of the seek bar and the volume slider.
//
// Every quotient and product is taken in the x87 extended format (64-bit
// significand), rounded to nearest after each operation in exactly the order
// written here, and the result is rounded to the nearest integer with halves
// going to the even neighbour. The order matters: where the exact value is a
// half, the rounding of the intermediate quotient decides the side (a length
// of 15 and a press at 84 seeks to 7; in double precision it would be 8).
#pragma once

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace rounding {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the seek and volume arithmetic needs the 64-bit-significand extended format");

using Extended = long double;

// Round half to even (the default rounding mode), saturated to 32 bits.
inline int32_t roundEven(Extended value) {
  Extended r = std::nearbyintl(value);
  if (!(r >= static_cast<Extended>(INT32_MIN))) return INT32_MIN;  // also NaN
  if (r > static_cast<Extended>(INT32_MAX)) return INT32_MAX;
  return static_cast<int32_t>(r);
}

// Seek bar: where the timer puts the knob for a playing position.
inline int32_t knobLeftForPosition(int32_t position, int32_t length) {
  Extended q = static_cast<Extended>(length) / 159;
  return roundEven(static_cast<Extended>(position) / q) + 98;
}

// Seek bar: the position a press at offset x of the track asks for.
inline int32_t positionForTrackPress(int32_t length, int32_t x) {
  return roundEven(static_cast<Extended>(length) / 168 * x);
}

// Seek bar: the position a released knob asks for.
inline int32_t positionForKnob(int32_t length, int32_t trackLeft, int32_t trackWidth,
                               int32_t knobLeft, int32_t knobWidth) {
  return roundEven(static_cast<Extended>(length) / (trackWidth - knobWidth) *
                   (knobLeft - trackLeft));
}

// Seek bar: the press on the track whose seek comes nearest a position (in
// milliseconds, as an assistive technology sets the bar's value), from 0 to
// the track's last pixel.
inline int32_t trackPressForPosition(int32_t length, Extended position, int32_t trackWidth) {
  if (length <= 0) return 0;
  return std::clamp(roundEven(position / (static_cast<Extended>(length) / 168)), 0, trackWidth - 1);
}

// Volume slider: the level a press at offset x of the track writes.
inline int32_t levelForTrackPress(int32_t trackWidth, int32_t x) {
  return roundEven(static_cast<Extended>(256) / trackWidth * x);
}

// Volume slider: the press on the track whose level comes nearest a level,
// from 0 to the track's last pixel.
inline int32_t trackPressForLevel(int32_t trackWidth, Extended level) {
  return std::clamp(roundEven(level / (static_cast<Extended>(256) / trackWidth)), 0,
                    trackWidth - 1);
}

// Volume slider: the level a knob place writes.
inline int32_t levelForKnob(int32_t trackLeft, int32_t trackWidth, int32_t knobLeft,
                            int32_t knobWidth) {
  return roundEven(static_cast<Extended>(256) / (trackWidth - knobWidth + 1) *
                   (knobLeft - trackLeft));
}

// Volume slider: where the timer puts the knob for a mean channel level s (0..255).
inline int32_t knobLeftForVolume(uint32_t s, int32_t trackLeft, int32_t trackWidth,
                                 int32_t knobWidth) {
  return roundEven(static_cast<Extended>(s) /
                   (static_cast<Extended>(256) / (trackWidth - knobWidth))) +
         trackLeft;
}

}  // namespace rounding

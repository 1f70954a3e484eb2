// When the position timer next has something to show on the seek knob.
//
// The knob's place for a position is the timer's own mapping
// (rounding::knobLeftForPosition), which never falls as the position grows
// while the length stays; so the first later position with another place is
// found by bisection on that very function, and the rounding (halves to the
// even neighbour included) is the tick's, not an estimate of it.
#pragma once

#include <cstdint>
#include <optional>

#include "head/rounding.h"

namespace tick_schedule {

// Milliseconds of playing from `position` until the knob, shown at
// `shownLeft`, has another place: 0 when the place for `position` is another
// already, or when there is no length to place it by yet. None when no later
// position moves it.
inline std::optional<int64_t> untilSeekKnobMoves(int32_t position, int32_t length,
                                                 int32_t shownLeft) {
  if (length <= 0) return 0;
  // A pixel is length / 159 ms wide: the place has changed within that and one ms more.
  int64_t high = static_cast<int64_t>(position) + length / 159 + 2;
  // Past where a place can be told at all, nothing moves.
  const rounding::Extended pixels = static_cast<rounding::Extended>(high) / length * 159;
  if (high > INT32_MAX || pixels > INT32_MAX - 256) return std::nullopt;
  if (rounding::knobLeftForPosition(position, length) != shownLeft) return 0;
  auto moved = [&](int64_t p) {
    return rounding::knobLeftForPosition(static_cast<int32_t>(p), length) != shownLeft;
  };
  if (!moved(high)) return std::nullopt;
  int64_t low = position;  // not moved at low, moved at high
  while (high - low > 1) {
    int64_t middle = low + (high - low) / 2;
    (moved(middle) ? high : low) = middle;
  }
  return high - position;
}

}  // namespace tick_schedule

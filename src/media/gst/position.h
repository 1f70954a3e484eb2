// Position and length in whole milliseconds, the unit the engine and the seek
// bar work in.
#pragma once

#include <cstdint>
#include <optional>

typedef struct _GstElement GstElement;

namespace media {

std::optional<int32_t> queryPositionMs(GstElement* pipeline);
std::optional<int32_t> queryLengthMs(GstElement* pipeline);

// Until an entry has run out its position reads below its length, so that the
// report of a play cut short near the end never looks like the end.
inline int32_t belowLength(int32_t position, int32_t length) {
  if (position < 0) return 0;
  if (position >= length) return length > 0 ? length - 1 : 0;
  return position;
}

}  // namespace media

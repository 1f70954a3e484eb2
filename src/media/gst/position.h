// Position and length in whole milliseconds, the unit the engine and the seek
// bar work in.
#pragma once

#include <cstdint>
#include <optional>

typedef struct _GstElement GstElement;
typedef struct _GstQuery GstQuery;

namespace media {

std::optional<int32_t> queryLengthMs(GstElement* pipeline);

// Where the playing position is asked for, twenty times a second while an
// entry plays. Asking the playbin walks every bin between it and the sinks,
// with an iterator and a fresh query at each level; for a file with sound but
// no picture the sound sink alone knows the position, so it is asked directly,
// with one query kept for every question.
class PositionSource {
 public:
  PositionSource();
  ~PositionSource();
  PositionSource(const PositionSource&) = delete;
  PositionSource& operator=(const PositionSource&) = delete;

  // After preroll: finds the sink to ask. Until then, and for files with a
  // picture, the playbin is asked.
  void follow(GstElement* playbin);
  void forget();
  std::optional<int32_t> ms(GstElement* playbin);

 private:
  GstQuery* query_;
  GstElement* sink_ = nullptr;
};

// Until an entry has run out its position reads below its length, so that the
// report of a play cut short near the end never looks like the end.
inline int32_t belowLength(int32_t position, int32_t length) {
  if (position < 0) return 0;
  if (position >= length) return length > 0 ? length - 1 : 0;
  return position;
}

}  // namespace media

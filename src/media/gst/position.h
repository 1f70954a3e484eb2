// Position and length in whole milliseconds, the unit the engine and the seek
// bar work in.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

typedef struct _GstElement GstElement;
typedef struct _GstQuery GstQuery;

namespace media {

std::optional<int32_t> queryLengthMs(GstElement* pipeline);

// Where the playing position is asked for, at each of the timer's ticks while
// an entry plays. Asking the playbin walks every bin between it and the sinks, with an
// iterator and a fresh query at each level; for a file with sound but no
// picture the sound sink alone knows the position, so it is asked directly,
// with one query kept for every question. Even so the answer costs a read of
// the sound server's clock under its lock, through four libraries, which costs
// the window's thread more than the rest of a tick's own work. While the
// entry plays, a reading stays good for a second, moved on by the steady clock,
// which the sound's clock follows to a few parts in a hundred thousand; every
// play (after a pause, a stop or a seek) starts from a fresh reading.
class PositionSource {
 public:
  explicit PositionSource(GstElement* playbin);
  ~PositionSource();
  PositionSource(const PositionSource&) = delete;
  PositionSource& operator=(const PositionSource&) = delete;

  // After preroll: finds the sink to ask. Until then, and for files with a
  // picture, the playbin is asked.
  void follow();
  void forget();
  std::optional<int32_t> ms();

  // While playing: ms, or a reading younger than kReadingLife moved on by its
  // age, and never less than what this stretch of playing gave before (a
  // reading taken as the sound starts runs ahead of the next one).
  std::optional<int32_t> whilePlaying();
  // A new stretch of playing starts: nothing read before it counts.
  void restart();

  static constexpr std::chrono::milliseconds kReadingLife{1000};
  // A reading taken while the sound is only starting may run a little ahead
  // of the sound's clock; none taken this early is kept to be moved on.
  static constexpr std::chrono::milliseconds kStartingUp{200};

 private:
  struct Reading {
    int32_t ms;
    std::chrono::steady_clock::time_point at;
  };

  GstElement* playbin_;
  GstQuery* query_;
  GstElement* sink_ = nullptr;
  std::optional<Reading> reading_;
  std::chrono::steady_clock::time_point restarted_;
  int32_t given_ = 0;
};

// Until an entry has run out its position reads below its length, so that the
// report of a play cut short near the end never looks like the end.
inline int32_t belowLength(int32_t position, int32_t length) {
  if (position < 0) return 0;
  if (position >= length) return length > 0 ? length - 1 : 0;
  return position;
}

}  // namespace media

// One playbin going from an entry to the one prepared after it with no gap.
//
// When the playbin has read the whole of an audio-only entry it asks for the
// next file (about-to-finish); the prepared one is given then, if it is
// still the file that was tried (NextFileProbe), and the playbin decodes it
// on while the sound server still plays the entry's last tenth of a second.
// Its start is held at the sound sink's pad, and the device is told: the
// entry is over as far as the engine can tell. If the engine then opens and
// plays that same file, still unchanged, the start is let through and meets
// the entry's last sample; anything else drops it and the device opens as
// ever.
//
// The hold runs on the streaming thread; everything else on the
// user-interface thread, which never blocks GStreamer while holding the lock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "media/gst/next_file_probe.h"

typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;
typedef struct _GstPadProbeInfo GstPadProbeInfo;

namespace media {

class Handover {
 public:
  enum class State {
    Idle,      // playing an entry (or nothing)
    Switched,  // the playbin took the prepared file; the entry still plays
    Held,      // the prepared file's start waits at the sound sink
    Released,  // let through; its first buffer is on its way
  };

  // reached runs on the streaming thread when the start is held.
  Handover(GstElement* playbin, std::function<void()> reached);
  ~Handover();
  Handover(const Handover&) = delete;
  Handover& operator=(const Handover&) = delete;

  // A file opened: what follows it is not known yet.
  void expect();
  // What follows, for the answer of a try started with this ticket; an
  // answer for an older ticket (an older file, an older question) is dropped.
  uint64_t nextTicket();
  void prepare(uint64_t ticket, PreparedFile next);  // an empty uri: nothing follows
  // Before a seek or a pause: the answer would come too late for this file,
  // and a playbin waiting for it would keep the seek waiting.
  void answerNone();
  PreparedFile prepared() const;
  // After preroll: watches this sink's pad (an audio-only file), or none.
  void watch(GstElement* soundSink);
  State state() const;
  // The held file's length, in nanoseconds, from upstream of the sink (the
  // playbin still answers for the entry before); -1 when unknown.
  int64_t heldLengthNs() const;

  // Lets the held start through and waits until it has passed the pad, so
  // that the sink asked for a position answers for the new entry.
  void release();
  // What reaches the pad from now on is dropped, and a held start wakes;
  // call before the playbin goes to NULL, then forget() once it is there.
  void drop();
  void forget();

  // Called by GStreamer's threads.
  void aboutToFinish();
  bool passes(GstPadProbeInfo* info);  // false: drop it

 private:
  GstElement* playbin_;
  std::function<void()> reached_;
  unsigned long signal_ = 0;
  GstPad* pad_ = nullptr;
  unsigned long probe_ = 0;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  PreparedFile next_;
  uint64_t ticket_ = 0;
  State state_ = State::Idle;
  bool dropping_ = false;
  bool answered_ = false;  // prepare was called since the file opened
  bool trying_ = false;    // a try of the next file is under way

  static constexpr std::chrono::milliseconds kPassBound{300};
  // For a device that is never told what comes next; a play and its answer
  // come well within it.
  static constexpr std::chrono::milliseconds kAnswerBound{1000};
  // A try under way answers soon, later on a loaded machine; the queues feed
  // the sink meanwhile, so a longer wait costs nothing while they last.
  static constexpr std::chrono::milliseconds kTryBound{3000};
  // For the look at the prepared file just before the playbin takes it.
  static constexpr std::chrono::milliseconds kLookBound{300};
};

}  // namespace media

// Carries the playbin's bus messages from GStreamer's threads to the device.
//
// GStreamer posts messages on its streaming threads (and the sound server's).
// A sync handler, run on whichever thread posts, files each message here under
// one mutex and, for the ones that end a play, posts the device's handler to
// the user-interface thread through the PostFunction. Nothing waits for a
// GLib main loop: the program's loop and a test's plain queue serve alike.
//
// Every message is stamped with the epoch in force when it was posted. The
// device opens a new epoch after each operation that changes what is
// playing, so work posted for an older epoch is known to be stale there.
// DeviceOpen and the other waits block on the condition variable here.
//
// The tags come from the sinks alone: what reaches a sink belongs to the
// file that plays (the prepared next file's start, tags and all, waits
// before the sound sink until it is the open one). Each tag message is read
// on the thread that posted it, its picture written out there, and the
// device is told when what it reads has changed.
//
// The mutex is never held across a call into GStreamer: a streaming thread
// may need it while the user-interface thread waits for that thread to stop.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "media/media_device.h"

typedef struct _GstBus GstBus;
typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;

namespace media {

enum class BusEvent { RanOut, Failed, ClockLost, HandedOver, Tags };

class BusBridge {
 public:
  // Runs on the user-interface thread, in work posted by the sync handler.
  using Handler = std::function<void(BusEvent, uint64_t epoch)>;
  enum class Settled { Done, Failed, TimedOut };

  // Installs the sync handler on the pipeline's bus; the destructor removes it.
  // Destroy the bridge only after the pipeline is in the NULL state.
  BusBridge(GstElement* pipeline, PostFunction post, Handler handler);
  ~BusBridge();
  BusBridge(const BusBridge&) = delete;
  BusBridge& operator=(const BusBridge&) = delete;

  // The rest is called on the user-interface thread.

  // A new file (or none): forgets everything the old one said.
  void reset();
  // A new epoch; after a flushing seek the end of the stream is behind us.
  // Returns whether the stream has run out all the same (it did just before).
  bool advance(bool flushed);
  uint64_t epoch() const;
  // Empties the bus of the messages the sync handler has read; does nothing
  // when it has read none since. (A message goes on the bus just after the
  // handler reads it, so one may wait there for the next, or for a reset.)
  void discardRead();

  // Call before a state change or seek that may complete asynchronously, then
  // waitSettled: it returns when the pipeline has prerolled or failed.
  void arm();
  Settled waitSettled(std::chrono::milliseconds bound);

  bool atEnd() const;   // the stream ran out since the last flush
  bool failed() const;  // an error since the last reset
  std::string error() const;
  bool takeDurationChanged();
  // What the sinks have told of the file's tags since the last reset.
  MediaTags tags() const;
  // Tags known before the sinks tell them (the prepared file's, as tried).
  void seedTags(MediaTags tags);

  // Called by the sync handler, on the thread that posted the message.
  void take(GstMessage* message);
  // Posts the handler's work for an event seen elsewhere, from any thread.
  void announce(BusEvent event);

  // How long after the end of the stream the work for it is posted.
  static constexpr std::chrono::milliseconds kLastSoundMargin{20};

 private:
  // Applies a change under the lock, wakes the waiters, returns the epoch.
  uint64_t file(const std::function<void()>& change);
  void post(BusEvent event, uint64_t epoch);
  void popAll();
  void takeTags(GstMessage* message);
  void forgetTags();

  GstBus* bus_;
  GstElement* pipeline_;
  PostFunction post_;
  Handler handler_;

  std::atomic<bool> unread_{false};
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t epoch_ = 0;
  bool prerolled_ = false;
  bool atEnd_ = false;
  bool failed_ = false;
  bool durationChanged_ = false;
  std::string error_;
  const std::string coverFolder_;
  MediaTags tags_;
  uint64_t tagGeneration_ = 0;  // one for each file's tags: a reset starts the next
};

}  // namespace media

/*
 * Lets a playbin run from one entry into a prepared next file without a gap. On about-to-finish a
 * streaming thread points the playbin at the prepared file, and a probe on the sound sink's pad
 * holds that file's stream-start until the device releases or drops it. Streaming threads and the
 * device's thread share one mutex and condition variable. The state goes from Idle to Switched to
 * Held to Released and back to Idle, and forget returns it to Idle from anywhere. Tickets from
 * nextTicket tie each prepare to the request that asked for it, and expect starts a new file's
 * count.
 */
#include "media/gst/handover.h"

#include <gst/gst.h>

#include <utility>

namespace media {

namespace {

// Runs on a GStreamer thread when the playbin nears the end of its current URI.
void onAboutToFinish(GstElement*, gpointer handover) {
  static_cast<Handover*>(handover)->aboutToFinish();
}

GstPadProbeReturn onPadItem(GstPad*, GstPadProbeInfo* info, gpointer handover) {
  // A dropped item never reaches the sink.
  return static_cast<Handover*>(handover)->passes(info) ? GST_PAD_PROBE_OK : GST_PAD_PROBE_DROP;
}

bool isStreamStart(GstPadProbeInfo* info) {
  return (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) &&
         GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_STREAM_START;
}

bool isBuffer(GstPadProbeInfo* info) {
  return GST_PAD_PROBE_INFO_TYPE(info) &
         (GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST);
}

}  // namespace

Handover::Handover(GstElement* playbin, std::function<void()> reached)
    : playbin_(playbin), reached_(std::move(reached)) {
  // `this` is the signal's user data, so the destructor disconnects the handler before the object
  // goes.
  signal_ = g_signal_connect(playbin_, "about-to-finish", G_CALLBACK(onAboutToFinish), this);
}

Handover::~Handover() {
  g_signal_handler_disconnect(playbin_, signal_);
  forget();
}

void Handover::expect() {
  std::lock_guard lock(mutex_);
  // Bumping the ticket makes prepare ignore answers to any ticket handed out before this call.
  next_ = {};
  ++ticket_;
  answered_ = trying_ = false;
}

uint64_t Handover::nextTicket() {
  std::lock_guard lock(mutex_);
  // Marks a try under way, so that aboutToFinish waits the longer kTryBound for its answer.
  trying_ = true;
  return ++ticket_;
}

void Handover::prepare(uint64_t ticket, PreparedFile next) {
  std::lock_guard lock(mutex_);
  // For example, nextTicket gives 3, then expect moves the ticket to 4: prepare(3, …) is then
  // ignored.
  if (ticket != ticket_) return;
  next_ = std::move(next);
  answered_ = true;
  trying_ = false;
  changed_.notify_all();
}

void Handover::answerNone() {
  std::lock_guard lock(mutex_);
  // Wakes a waiting aboutToFinish without setting a file, and leaves an earlier answer as it
  // stands.
  if (answered_) return;
  answered_ = true;
  changed_.notify_all();
}

int64_t Handover::heldLengthNs() const {
  GstPad* pad = nullptr;
  {
    std::lock_guard lock(mutex_);
    // A reference is taken under the lock, so forget cannot unref the pad while it is queried
    // outside the lock.
    if (pad_ != nullptr) pad = GST_PAD(gst_object_ref(pad_));
  }
  gint64 ns = -1;
  // The result is -1 when no pad is watched or its peer cannot tell the duration.
  if (pad != nullptr && !gst_pad_peer_query_duration(pad, GST_FORMAT_TIME, &ns)) ns = -1;
  if (pad != nullptr) gst_object_unref(pad);
  return ns;
}

PreparedFile Handover::prepared() const {
  std::lock_guard lock(mutex_);
  return next_;
}

void Handover::watch(GstElement* soundSink) {
  // A null sink or a sink without a "sink" pad leaves nothing watched, and aboutToFinish then does
  // not switch.
  forget();
  if (soundSink == nullptr) return;
  GstPad* pad = gst_element_get_static_pad(soundSink, "sink");
  if (pad == nullptr) return;
  auto types =
      static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_BUFFER |
                                   GST_PAD_PROBE_TYPE_BUFFER_LIST);
  unsigned long probe = gst_pad_add_probe(pad, types, onPadItem, this, nullptr);
  std::lock_guard lock(mutex_);
  pad_ = pad;
  probe_ = probe;
  changed_.notify_all();
}

Handover::State Handover::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void Handover::release() {
  std::unique_lock lock(mutex_);
  // Only a held start can be released.
  if (state_ != State::Held) return;
  state_ = State::Released;
  changed_.notify_all();
  // Waits up to kPassBound for the first buffer through the probe (which sets Idle), then sets
  // Idle in any case.
  changed_.wait_for(lock, kPassBound, [this] { return state_ != State::Released; });
  state_ = State::Idle;
}

void Handover::drop() {
  std::lock_guard lock(mutex_);
  // `dropping_` holds until forget clears it, and meanwhile passes drops every item.
  dropping_ = true;
  changed_.notify_all();
}

void Handover::forget() {
  GstPad* pad = nullptr;
  unsigned long probe = 0;
  {
    std::lock_guard lock(mutex_);
    pad = std::exchange(pad_, nullptr);
    probe = std::exchange(probe_, 0);
    state_ = State::Idle;
    dropping_ = false;
  }
  if (pad == nullptr) return;
  gst_pad_remove_probe(pad, probe);
  gst_object_unref(pad);
}

// Only an entry whose sound alone is watched goes on gaplessly: a picture
// would go to a sink that nothing holds. A file that fits in the playbin's
// queues is read to its end while it prerolls, before the engine has said
// what comes next: this thread then waits for the answer (the queues feed
// the sink meanwhile), which comes just after the play.
void Handover::aboutToFinish() {
  PreparedFile next;
  {
    std::unique_lock lock(mutex_);
    auto answered = [this] { return answered_ || dropping_; };
    // Waits up to kAnswerBound for prepare, answerNone or drop; a try still under way after that
    // gets up to kTryBound more.
    changed_.wait_for(lock, kAnswerBound, answered);
    if (trying_) changed_.wait_for(lock, kTryBound, answered);
    if (next_.uri.empty() || pad_ == nullptr || dropping_ || state_ != State::Idle) return;
    next = next_;
  }
  // The file may have gone or changed since it was tried: the entry then
  // ends as it would with nothing prepared.
  FileLook now = lookAtFile(next.fileName, kLookBound);
  if (now.found != FileLook::Found::Regular || !(now.identity == next.identity)) return;
  {
    std::lock_guard lock(mutex_);
    // Checked again because a drop, a forget or another prepare may have come while the file was
    // looked at.
    if (dropping_ || state_ != State::Idle || next_.uri != next.uri) return;
    state_ = State::Switched;
  }
  g_object_set(playbin_, "uri", next.uri.c_str(), nullptr);
}

bool Handover::passes(GstPadProbeInfo* info) {
  std::unique_lock lock(mutex_);
  if (dropping_) return false;
  // The first buffer after a release ends it and wakes release.
  if (state_ == State::Released && isBuffer(info)) {
    state_ = State::Idle;
    changed_.notify_all();
  }
  if (state_ != State::Switched || !isStreamStart(info)) return true;
  // The prepared file's stream-start is the point of hand-over: `reached_` runs without the lock,
  // and this streaming thread then blocks until a release or a drop.
  state_ = State::Held;
  lock.unlock();
  reached_();
  lock.lock();
  changed_.wait(lock, [this] { return dropping_ || state_ != State::Held; });
  return !dropping_;
}

}  // namespace media

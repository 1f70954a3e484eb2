// Threads. libpulse runs in a thread of its own (pa_threaded_mainloop), and
// every libpulse call and callback happens under the mainloop lock: the
// callbacks in that thread, the constructor's and destructor's calls after
// taking the lock. The loop thread answers the server's sink and server
// events by asking for the changed sink or the default sink, and writes the
// replies into the SinkCache; when the default output's volume has changed
// other than by a write of ours, it posts OnVolumeChange to the
// user-interface thread. The player's thread only ever touches the cache
// (under the cache's own mutex) and, in SetVolume, the wakeup eventfd: it
// never takes the mainloop lock, so it never waits for the server or for the
// loop thread's work. Woken, the loop thread sends the latest volume written
// to each sink, so a burst of slider moves costs the server one request per
// sink per wakeup. Lock order: mainloop lock, then the cache's mutex.
//
// Coming and going. A connection refused, failed or ended empties the cache
// (no device then reads or writes) and, after a delay that doubles from
// kFirstRetry up to kLongestRetry, a fresh context connects again; a
// connection that becomes ready resets the delay. Only the first connection
// lets libpulse choose the server; every later one asks for the address that
// first answered, so a server that restarts is found again, and another one
// on the machine (the system-wide one, say) is never taken in its place.
//
// Writes and stale reports. The server answers one connection's requests in
// the order sent, so writesInFlight_ is a queue of sink indices that each
// answer pops. While a write to a sink waits or is on its way, a report about
// that sink may predate it; the cache keeps the written volume then, and once
// the last write is answered the sink is asked for afresh, which settles the
// cache on the server's word.

#include "volume/pulse/pulse_wave_out.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "volume/pulse/module.h"
#include "volume/pulse/sink_cache.h"

namespace volume {
namespace {

void unref(pa_operation* operation) {
  if (operation) pa_operation_unref(operation);
}

SinkReport reportOf(const pa_sink_info& info) {
  SinkReport report;
  report.index = info.index;
  report.name = info.name ? info.name : "";
  report.description = info.description ? info.description : "";
  report.map = info.channel_map;
  report.volume = info.volume;
  return report;
}

}  // namespace

struct PulseWaveOut::Callbacks {
  static PulseWaveOut& owner(void* self) { return *static_cast<PulseWaveOut*>(self); }

  static void contextState(pa_context* context, void* self) {
    switch (pa_context_get_state(context)) {
      case PA_CONTEXT_READY:
        owner(self).onReady();
        break;
      case PA_CONTEXT_FAILED:
      case PA_CONTEXT_TERMINATED:
        owner(self).onLost();
        break;
      default:
        break;
    }
  }

  static void event(pa_context* context, pa_subscription_event_type_t type, uint32_t index,
                    void* self) {
    const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
      unref(pa_context_get_server_info(context, serverInfo, self));
    } else if (facility == PA_SUBSCRIPTION_EVENT_SINK) {
      if ((type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE) {
        owner(self).cache_->remove(index);
        owner(self).tellChange();
      } else {
        unref(pa_context_get_sink_info_by_index(context, index, sinkInfo, self));
      }
    }
  }

  static void serverInfo(pa_context*, const pa_server_info* info, void* self) {
    if (!info) return;
    owner(self).cache_->setDefaultSink(info->default_sink_name ? info->default_sink_name : "");
    owner(self).tellChange();
  }

  // The end of a list (eol > 0) or a sink gone meanwhile (eol < 0) brings no info.
  static void sinkInfo(pa_context*, const pa_sink_info* info, int eol, void* self) {
    if (eol != 0 || !info) return;
    owner(self).cache_->update(reportOf(*info));
    owner(self).tellChange();
  }

  static void wakeup(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* self) {
    uint64_t count;  // resets the eventfd; an empty one (EAGAIN) is as good
    while (read(fd, &count, sizeof count) < 0 && errno == EINTR) {
    }
    owner(self).sendWrites();
  }

  static void retry(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
    owner(self).disconnect();
    owner(self).connect();
  }

  static void writeDone(pa_context* context, int /*success*/, void* self) {
    PulseWaveOut& me = owner(self);
    if (me.writesInFlight_.empty()) return;
    const uint32_t index = me.writesInFlight_.front();
    me.writesInFlight_.pop_front();
    if (me.cache_->endWrite(index)) {
      unref(pa_context_get_sink_info_by_index(context, index, sinkInfo, self));
    }
  }
};

PulseWaveOut::PulseWaveOut(const char* clientName, PostFunction post)
    : cache_(std::make_unique<SinkCache>()),
      post_(std::move(post)),
      self_(std::make_shared<PulseWaveOut*>(this)),
      clientName_(clientName) {
  if (!startLoop()) return;
  pa_threaded_mainloop_lock(loop_);
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
  wakeup_ = api->io_new(api, wakeupFd_, PA_IO_EVENT_INPUT, Callbacks::wakeup, this);
  connect();
  pa_threaded_mainloop_unlock(loop_);
}

PulseWaveOut::~PulseWaveOut() {
  *self_ = nullptr;
  if (loop_) {
    pa_threaded_mainloop_lock(loop_);
    disconnect();
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    if (retry_) api->time_free(retry_);
    if (wakeup_) api->io_free(wakeup_);
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
  }
  if (wakeupFd_ >= 0) close(wakeupFd_);
}

bool PulseWaveOut::startLoop() {
  wakeupFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeupFd_ < 0) return false;
  loop_ = pa_threaded_mainloop_new();
  if (loop_ && pa_threaded_mainloop_start(loop_) < 0) {
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
  }
  return loop_ != nullptr;
}

// Mainloop lock held. No server is ever spawned; a missing one fails here or
// in the first state change, and onLost then tries again later.
void PulseWaveOut::connect() {
  context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), clientName_.c_str());
  if (!context_) return retryLater();
  pa_context_set_state_callback(context_, Callbacks::contextState, this);
  // A refusal may have been told through the state callback already.
  const char* server = server_.empty() ? nullptr : server_.c_str();
  if (pa_context_connect(context_, server, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 &&
      pa_context_get_state(context_) != PA_CONTEXT_FAILED) {
    onLost();
  }
}

// Mainloop lock held; not from the context's own callbacks, which may still
// be running on it.
void PulseWaveOut::disconnect() {
  if (!context_) return;
  pa_context_set_state_callback(context_, nullptr, nullptr);
  pa_context_set_subscribe_callback(context_, nullptr, nullptr);
  pa_context_disconnect(context_);
  pa_context_unref(context_);
  context_ = nullptr;
}

void PulseWaveOut::retryLater() {
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
  struct timeval when;
  pa_timeval_add(pa_gettimeofday(&when),
                 std::chrono::duration_cast<std::chrono::microseconds>(retryDelay_).count());
  if (retry_) {
    api->time_restart(retry_, &when);
  } else {
    retry_ = api->time_new(api, &when, Callbacks::retry, this);
  }
  retryDelay_ = std::min(retryDelay_ * 2, kLongestRetry);
}

// Subscribes before listing, so that no change falls between the two.
void PulseWaveOut::onReady() {
  retryDelay_ = kFirstRetry;
  if (const char* server = pa_context_get_server(context_); server && server_.empty()) {
    server_ = server;
  }
  pa_context_set_subscribe_callback(context_, Callbacks::event, this);
  const auto mask =
      static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER);
  unref(pa_context_subscribe(context_, mask, nullptr, nullptr));
  unref(pa_context_get_server_info(context_, Callbacks::serverInfo, this));
  unref(pa_context_get_sink_info_list(context_, Callbacks::sinkInfo, this));
}

// Once the connection is gone there is no device until the next one is ready.
void PulseWaveOut::onLost() {
  cache_->clear();
  writesInFlight_.clear();
  tellChange();
  retryLater();
}

void PulseWaveOut::tellChange() {
  if (!post_ || !cache_->takeChange()) return;
  post_([self = self_] {
    if (PulseWaveOut* me = *self; me && me->OnVolumeChange) me->OnVolumeChange();
  });
}

// Loop thread. Sinks are only known while the context is ready, and the
// cache loses them (and their writes) when it stops being so.
void PulseWaveOut::sendWrites() {
  if (!context_ || pa_context_get_state(context_) != PA_CONTEXT_READY) return;
  for (const SinkWrite& write : cache_->takeWrites()) {
    pa_operation* operation = pa_context_set_sink_volume_by_index(
        context_, write.index, &write.volume, Callbacks::writeDone, this);
    if (operation) {
      writesInFlight_.push_back(write.index);
      pa_operation_unref(operation);
    } else {
      cache_->endWrite(write.index);
    }
  }
}

bool PulseWaveOut::GetDevCaps(uint32_t device, WaveOutCaps& caps) {
  if (device != 0) return false;
  caps = pulseDefaultOutput();
  cache_->description(0, caps.name);
  return true;
}

bool PulseWaveOut::GetVolume(uint32_t device, uint32_t& volume) {
  return device == 0 && cache_->read(0, volume);
}

bool PulseWaveOut::SetVolume(uint32_t device, uint32_t volume) {
  if (device != 0 || !cache_->write(0, volume)) return false;
  const uint64_t one = 1;
  return write(wakeupFd_, &one, sizeof one) == sizeof one;
}

}  // namespace volume

// Threads. libpulse runs in a thread of its own (pa_threaded_mainloop), and
// every libpulse call and callback happens under the mainloop lock: the
// callbacks in that thread (or in the constructor, for a connection refused
// at once), the constructor's and destructor's calls after taking the lock.
// The loop thread answers the server's sink and server events by asking for
// the changed sink or the default sink, and writes the replies into the
// SinkCache. The player's thread only ever touches the cache (under the
// cache's own mutex) and, in SetVolume, the wakeup eventfd: it never takes
// the mainloop lock, so it never waits for the server or for the loop
// thread's work. Woken, the loop thread sends the latest volume written to
// each sink, so a burst of slider moves costs the server one request per
// sink per wakeup. Lock order: mainloop lock, then the cache's mutex or the
// start-up mutex.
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
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

#include "volume/pulse/sink_cache.h"

namespace volume {
namespace {

void Unref(pa_operation* operation) {
  if (operation) pa_operation_unref(operation);
}

SinkReport ReportOf(const pa_sink_info& info) {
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
  static PulseWaveOut& Self(void* self) { return *static_cast<PulseWaveOut*>(self); }

  static void ContextState(pa_context* context, void* self) {
    switch (pa_context_get_state(context)) {
      case PA_CONTEXT_READY:
        Self(self).OnReady();
        break;
      case PA_CONTEXT_FAILED:
      case PA_CONTEXT_TERMINATED:
        Self(self).OnLost();
        break;
      default:
        break;
    }
  }

  static void Event(pa_context* context, pa_subscription_event_type_t type, uint32_t index,
                    void* self) {
    const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
      Unref(pa_context_get_server_info(context, ServerInfo, self));
    } else if (facility == PA_SUBSCRIPTION_EVENT_SINK) {
      if ((type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE) {
        Self(self).cache_->Remove(index);
      } else {
        Unref(pa_context_get_sink_info_by_index(context, index, SinkInfo, self));
      }
    }
  }

  static void ServerInfo(pa_context*, const pa_server_info* info, void* self) {
    if (!info) return;
    Self(self).cache_->SetDefaultSink(info->default_sink_name ? info->default_sink_name : "");
  }

  // The end of a list (eol > 0) or a sink gone meanwhile (eol < 0) brings no info.
  static void SinkInfo(pa_context*, const pa_sink_info* info, int eol, void* self) {
    if (eol == 0 && info) Self(self).cache_->Update(ReportOf(*info));
  }

  static void StartupServerInfo(pa_context* context, const pa_server_info* info, void* self) {
    ServerInfo(context, info, self);
    Self(self).OnStartupReply();
  }

  static void StartupSinkInfo(pa_context* context, const pa_sink_info* info, int eol, void* self) {
    SinkInfo(context, info, eol, self);
    if (eol != 0) Self(self).OnStartupReply();
  }

  static void Wakeup(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* self) {
    uint64_t count;  // resets the eventfd; an empty one (EAGAIN) is as good
    while (read(fd, &count, sizeof count) < 0 && errno == EINTR) {
    }
    Self(self).SendWrites();
  }

  static void WriteDone(pa_context* context, int /*success*/, void* self) {
    PulseWaveOut& me = Self(self);
    if (me.writesInFlight_.empty()) return;
    const uint32_t index = me.writesInFlight_.front();
    me.writesInFlight_.pop_front();
    if (me.cache_->EndWrite(index)) {
      Unref(pa_context_get_sink_info_by_index(context, index, SinkInfo, self));
    }
  }
};

PulseWaveOut::PulseWaveOut(const char* clientName, std::chrono::milliseconds startupWait)
    : cache_(std::make_unique<SinkCache>()),
      startupDeadline_(std::chrono::steady_clock::now() + startupWait) {
  if (!StartLoop()) {
    EndStartup();
    return;
  }
  pa_threaded_mainloop_lock(loop_);
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
  wakeup_ = api->io_new(api, wakeupFd_, PA_IO_EVENT_INPUT, Callbacks::Wakeup, this);
  Connect(clientName);
  pa_threaded_mainloop_unlock(loop_);
}

PulseWaveOut::~PulseWaveOut() {
  if (loop_) {
    pa_threaded_mainloop_lock(loop_);
    if (context_) {
      pa_context_set_state_callback(context_, nullptr, nullptr);
      pa_context_set_subscribe_callback(context_, nullptr, nullptr);
      pa_context_disconnect(context_);
      pa_context_unref(context_);
    }
    if (wakeup_) pa_threaded_mainloop_get_api(loop_)->io_free(wakeup_);
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
  }
  if (wakeupFd_ >= 0) close(wakeupFd_);
}

bool PulseWaveOut::StartLoop() {
  wakeupFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeupFd_ < 0) return false;
  loop_ = pa_threaded_mainloop_new();
  if (loop_ && pa_threaded_mainloop_start(loop_) < 0) {
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
  }
  return loop_ != nullptr;
}

// Mainloop lock held. A missing server fails here or in the first state
// change; either way OnLost ends the start-up wait.
void PulseWaveOut::Connect(const char* clientName) {
  context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), clientName);
  if (!context_) {
    EndStartup();
    return;
  }
  pa_context_set_state_callback(context_, Callbacks::ContextState, this);
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) OnLost();
}

// Subscribes before listing, so that no change falls between the two.
void PulseWaveOut::OnReady() {
  pa_context_set_subscribe_callback(context_, Callbacks::Event, this);
  const auto mask =
      static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER);
  Unref(pa_context_subscribe(context_, mask, nullptr, nullptr));
  startupRepliesPending_ = 2;
  Unref(pa_context_get_server_info(context_, Callbacks::StartupServerInfo, this));
  Unref(pa_context_get_sink_info_list(context_, Callbacks::StartupSinkInfo, this));
}

// Once the connection is gone there is no device: every call then fails.
void PulseWaveOut::OnLost() {
  cache_->Clear();
  writesInFlight_.clear();
  EndStartup();
}

void PulseWaveOut::OnStartupReply() {
  if (startupRepliesPending_ > 0 && --startupRepliesPending_ == 0) EndStartup();
}

// Loop thread. Sinks are only known while the context is ready, and the
// cache loses them (and their writes) when it stops being so.
void PulseWaveOut::SendWrites() {
  if (!context_ || pa_context_get_state(context_) != PA_CONTEXT_READY) return;
  for (const SinkWrite& write : cache_->TakeWrites()) {
    pa_operation* operation = pa_context_set_sink_volume_by_index(
        context_, write.index, &write.volume, Callbacks::WriteDone, this);
    if (operation) {
      writesInFlight_.push_back(write.index);
      pa_operation_unref(operation);
    } else {
      cache_->EndWrite(write.index);
    }
  }
}

void PulseWaveOut::EndStartup() {
  {
    std::lock_guard lock(startupMutex_);
    startupOver_ = true;
  }
  startupDone_.notify_all();
}

void PulseWaveOut::WaitForStartup() {
  if (startupOver_.load(std::memory_order_acquire)) return;
  std::unique_lock lock(startupMutex_);
  startupDone_.wait_until(lock, startupDeadline_, [&] { return startupOver_.load(); });
  startupOver_ = true;  // past the deadline as well: no later call waits
}

uint32_t PulseWaveOut::GetNumDevs() {
  WaitForStartup();
  return static_cast<uint32_t>(cache_->Count());
}

bool PulseWaveOut::GetDevCaps(uint32_t device, WaveOutCaps& caps) {
  WaitForStartup();
  if (!cache_->Description(device, caps.name)) return false;
  caps.dwSupport = WAVECAPS_VOLUME;
  return true;
}

bool PulseWaveOut::GetVolume(uint32_t device, uint32_t& volume) {
  WaitForStartup();
  return cache_->Read(device, volume);
}

bool PulseWaveOut::SetVolume(uint32_t device, uint32_t volume) {
  WaitForStartup();
  if (!cache_->Write(device, volume)) return false;
  const uint64_t one = 1;
  return write(wakeupFd_, &one, sizeof one) == sizeof one;
}

}  // namespace volume

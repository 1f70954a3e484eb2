// The system output volume on a PulseAudio server, or on PipeWire through its
// pulse server. Each sink is a device, the default sink first, so device 0
// follows the desktop's choice of output. Reads come from a cache that the
// server's events keep current; past start-up no call waits on the server,
// and a missing or vanished server leaves no device rather than a hang.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "volume/wave_out.h"

struct pa_context;
struct pa_io_event;
struct pa_threaded_mainloop;

namespace volume {

class SinkCache;

class PulseWaveOut final : public WaveOut {
 public:
  static constexpr std::chrono::milliseconds kDefaultStartupWait{100};

  // Starts connecting as `clientName` and returns at once, so the caller can
  // go on starting up meanwhile. The first call waits until the sinks are
  // known, the server is found missing (at once: no server is ever spawned)
  // or `startupWait` after construction has passed, whichever comes first.
  explicit PulseWaveOut(const char* clientName,
                        std::chrono::milliseconds startupWait = kDefaultStartupWait);
  ~PulseWaveOut() override;
  PulseWaveOut(const PulseWaveOut&) = delete;
  PulseWaveOut& operator=(const PulseWaveOut&) = delete;

  uint32_t GetNumDevs() override;
  bool GetDevCaps(uint32_t device, WaveOutCaps& caps) override;
  bool GetVolume(uint32_t device, uint32_t& volume) override;
  // Shows the volume in the cache at once and has the libpulse thread send
  // it; the server's answer arrives later. False for a device not there.
  bool SetVolume(uint32_t device, uint32_t volume) override;

 private:
  struct Callbacks;  // libpulse's entry points

  bool StartLoop();
  void Connect(const char* clientName);
  void SendWrites();
  void OnReady();
  void OnLost();
  void OnStartupReply();
  void WaitForStartup();
  void EndStartup();

  const std::unique_ptr<SinkCache> cache_;
  pa_threaded_mainloop* loop_ = nullptr;
  int wakeupFd_ = -1;  // an eventfd: SetVolume's word to the loop thread
  // Touched only under the mainloop lock:
  pa_io_event* wakeup_ = nullptr;
  pa_context* context_ = nullptr;
  std::deque<uint32_t> writesInFlight_;  // sink indices, in the order sent
  int startupRepliesPending_ = 0;

  const std::chrono::steady_clock::time_point startupDeadline_;
  std::atomic<bool> startupOver_{false};
  std::mutex startupMutex_;
  std::condition_variable startupDone_;
};

}  // namespace volume

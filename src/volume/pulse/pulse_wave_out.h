// The system output volume on a PulseAudio server, or on PipeWire through its
// pulse server. It offers one device for the whole run, the default output:
// whichever sink the server names as its default, followed as the desktop
// changes it. The connection is made, and after a loss made again with a
// short back-off, in the background; no call ever waits on the server. While
// there is no server, a read fails and a write is dropped.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "volume/wave_out.h"

struct pa_context;
struct pa_io_event;
struct pa_threaded_mainloop;
struct pa_time_event;

namespace volume {

class SinkCache;

class PulseWaveOut final : public WaveOut {
 public:
  static constexpr std::chrono::milliseconds kFirstRetry{100};
  static constexpr std::chrono::milliseconds kLongestRetry{1000};

  // Starts connecting as `clientName` and returns at once. `post` hands the
  // change notifications to the user-interface thread.
  PulseWaveOut(const char* clientName, PostFunction post);
  ~PulseWaveOut() override;
  PulseWaveOut(const PulseWaveOut&) = delete;
  PulseWaveOut& operator=(const PulseWaveOut&) = delete;

  uint32_t GetNumDevs() override { return 1; }
  bool GetDevCaps(uint32_t device, WaveOutCaps& caps) override;
  bool GetVolume(uint32_t device, uint32_t& volume) override;
  // Shows the volume in the cache at once and has the libpulse thread send
  // it; the server's answer arrives later. False while there is no server.
  bool SetVolume(uint32_t device, uint32_t volume) override;

 private:
  struct Callbacks;  // libpulse's entry points

  bool startLoop();
  void connect();
  void disconnect();
  void retryLater();
  void sendWrites();
  void onReady();
  void onLost();
  void tellChange();

  const std::unique_ptr<SinkCache> cache_;
  const PostFunction post_;
  // Cleared by the destructor, on the user-interface thread, where the posted
  // notifications also read it: a notification that comes late finds no one.
  const std::shared_ptr<PulseWaveOut*> self_;
  const std::string clientName_;
  pa_threaded_mainloop* loop_ = nullptr;
  int wakeupFd_ = -1;  // an eventfd: SetVolume's word to the loop thread
  // Touched only under the mainloop lock:
  pa_io_event* wakeup_ = nullptr;
  pa_time_event* retry_ = nullptr;
  pa_context* context_ = nullptr;
  std::chrono::milliseconds retryDelay_ = kFirstRetry;
  std::string server_;  // the address of the first server reached; empty until then
  std::deque<uint32_t> writesInFlight_;  // sink indices, in the order sent
};

}  // namespace volume

// How soon the GStreamer device makes sound: from DeviceOpen and DevicePlay
// to the first sound reaching the sink, and the gap between the end of one
// entry and the sound of the next when the report starts it, as the engine
// does. The sink is an fdsink on the clock writing into a pipe; a reader
// thread stamps the moment the first bytes of a file arrive.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "media/gst/gst_media_device.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::string makeMedium(const std::string& name, const std::string& encoder, int tenths) {
  std::string path = (std::filesystem::temp_directory_path() / ("orvane-media-bench." + name));
  std::string command =
      "gst-launch-1.0 -q audiotestsrc samplesperbuffer=4410 num-buffers=" + std::to_string(tenths) +
      " ! audio/x-raw,format=S16LE,rate=44100,channels=2 ! " + encoder +
      " ! filesink location=" + path;
  if (std::system(command.c_str()) != 0) std::abort();
  return path;
}

const std::string& medium(const std::string& kind) {
  static const std::string wav = makeMedium("wav", "wavenc", 3);
  static const std::string mp3 = makeMedium("mp3", "lamemp3enc ! xingmux", 3);
  return kind == "wav" ? wav : mp3;
}

// The sound output: what the sink writes arrives here.
class Output {
 public:
  Output() {
    if (pipe2(fds_, O_CLOEXEC) != 0) std::abort();
    reader_ = std::thread([this] { read(); });
  }
  ~Output() {
    close(fds_[1]);
    reader_.join();
    close(fds_[0]);
  }

  std::string sink() const { return "fdsink sync=true fd=" + std::to_string(fds_[1]); }

  // The next bytes to arrive are stamped.
  void arm() {
    first_.store(Clock::time_point{});
    armed_.store(true);
  }
  std::optional<Clock::time_point> waitFirst() const {
    for (auto deadline = Clock::now() + 3s; Clock::now() < deadline;) {
      if (auto first = first_.load(); first != Clock::time_point{}) return first;
      std::this_thread::sleep_for(100us);
    }
    return std::nullopt;
  }

 private:
  void read() {
    char buffer[65536];
    while (::read(fds_[0], buffer, sizeof buffer) > 0) {
      if (armed_.exchange(false)) first_.store(Clock::now());
    }
  }

  int fds_[2];
  std::atomic<bool> armed_{false};
  std::atomic<Clock::time_point> first_{};
  std::thread reader_;
};

// The UI thread's queue; remembers when the first work after reset() came.
class Queue {
 public:
  media::PostFunction poster() {
    return [this](std::function<void()> work) {
      std::lock_guard lock(mutex_);
      if (!firstPost_) firstPost_ = Clock::now();
      work_.push_back(std::move(work));
    };
  }
  void pump() {
    for (;;) {
      std::function<void()> work;
      {
        std::lock_guard lock(mutex_);
        if (work_.empty()) return;
        work = std::move(work_.front());
        work_.pop_front();
      }
      work();
    }
  }
  void reset() {
    std::lock_guard lock(mutex_);
    firstPost_.reset();
  }
  std::optional<Clock::time_point> firstPost() {
    std::lock_guard lock(mutex_);
    return firstPost_;
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> work_;
  std::optional<Clock::time_point> firstPost_;
};

// The first open in a process loads the plugins; that is start-up, not this.
void warmUp(media::GstMediaDevice& device, Queue& queue) {
  device.DeviceOpen();
  device.DevicePlay();
  std::this_thread::sleep_for(50ms);
  device.DeviceClose();
  queue.pump();
}

double seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void BM_OpenAndPlayToFirstSound(benchmark::State& state, const std::string& kind) {
  Output output;
  Queue queue;
  {
    media::GstMediaDevice device(queue.poster(), {.audioSink = output.sink()});
    device.FileName = medium(kind);
    warmUp(device, queue);
    for (auto _ : state) {
      output.arm();
      auto start = Clock::now();
      device.DeviceOpen();
      device.DevicePlay();
      auto first = output.waitFirst();
      if (!first) {
        state.SkipWithError("no sound");
        break;
      }
      state.SetIterationTime(seconds(*first - start));
      device.DeviceClose();
      queue.pump();
    }
  }
}

// The end of an entry is when its sink posts the end of stream, after the
// last sample's time has come: the bus posts work at that moment.
void BM_GapBetweenEntries(benchmark::State& state, const std::string& kind) {
  Output output;
  Queue queue;
  {
    media::GstMediaDevice device(queue.poster(), {.audioSink = output.sink()});
    bool nextStarted = false;
    device.FileName = medium(kind);
    warmUp(device, queue);
    device.OnNotify = [&] {
      if (device.DeviceMode() == media::ModeNotReady) return;
      if (device.DevicePosition() != device.DeviceLength()) return;
      output.arm();
      device.DeviceOpen();  // the same file again: the engine closes and reopens
      device.DevicePlay();
      nextStarted = true;
    };
    for (auto _ : state) {
      device.DeviceOpen();
      device.DevicePlay();
      queue.pump();
      queue.reset();
      nextStarted = false;
      for (auto deadline = Clock::now() + 3s; !nextStarted && Clock::now() < deadline;) {
        queue.pump();
        std::this_thread::sleep_for(100us);
      }
      auto first = output.waitFirst();
      auto end = queue.firstPost();
      if (!nextStarted || !first || !end) {
        state.SkipWithError("the next entry did not sound");
        break;
      }
      state.SetIterationTime(seconds(*first - *end));
      device.DeviceClose();
      queue.pump();
    }
  }
}

}  // namespace

BENCHMARK_CAPTURE(BM_OpenAndPlayToFirstSound, wav, std::string("wav"))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
BENCHMARK_CAPTURE(BM_OpenAndPlayToFirstSound, mp3, std::string("mp3"))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
BENCHMARK_CAPTURE(BM_GapBetweenEntries, wav, std::string("wav"))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);
BENCHMARK_CAPTURE(BM_GapBetweenEntries, mp3, std::string("mp3"))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);

BENCHMARK_MAIN();

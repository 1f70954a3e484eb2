// The test's stand-in for the program's event loop: a queue that any thread
// may post to and that the test thread pumps, as the UI thread would.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "media/media_device.h"

class UiQueue {
 public:
  media::PostFunction poster() {
    return [state = state_](std::function<void()> work) {
      std::lock_guard lock(state->mutex);
      state->work.push_back(std::move(work));
    };
  }

  // Runs what is queued, including what the work itself posts.
  void pump() {
    while (auto work = next()) work();
  }

  bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      pump();
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  void pumpFor(std::chrono::milliseconds duration) {
    pumpUntil([] { return false; }, duration);
  }

 private:
  struct State {
    std::mutex mutex;
    std::deque<std::function<void()>> work;
  };

  std::function<void()> next() {
    std::lock_guard lock(state_->mutex);
    if (state_->work.empty()) return {};
    auto work = std::move(state_->work.front());
    state_->work.pop_front();
    return work;
  }

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

#include "head/list_reads.h"

namespace head {

void ListReads::takeReady(State& state) {
  if (state.taking) return;  // the take that runs goes on with the rest
  state.taking = true;
  struct Done {
    State& state;
    ~Done() { state.taking = false; }
  } done{state};
  const Deadline now = std::chrono::steady_clock::now();
  while (!state.jobs.empty() && state.jobs.front().readyBy(now)) {
    Job job = std::move(state.jobs.front());
    state.jobs.pop_front();
    job.take();
  }
}

void ListReads::then(std::function<void()> edit) {
  state_->jobs.push_back({[](Deadline) { return true; }, std::move(edit)});
  takeReady(*state_);
}

void ListReads::startThread(std::function<void()> run) {
  if (!state_->post) {
    run();
    return takeReady(*state_);
  }
  std::weak_ptr<State> weak = state_;
  auto read = [run = std::move(run), post = state_->post, weak] {
    run();
    post([weak] {
      if (auto state = weak.lock()) takeReady(*state);
    });
  };
  try {
    std::thread(read).detach();
  } catch (const std::system_error&) {
    read();  // no thread to be had: read here, and take it at the next turn of the loop
  }
}

void ListReads::finishWithin(std::chrono::milliseconds bound) {
  const Deadline by = std::chrono::steady_clock::now() + bound;
  State& state = *state_;
  while (!state.jobs.empty() && state.jobs.front().readyBy(by)) {
    Job job = std::move(state.jobs.front());
    state.jobs.pop_front();
    job.take();
  }
  state.jobs.clear();
}

}  // namespace head

// Playlists read off the window's thread. A playlist the user loads, drops
// or hands over may be huge, or lie on a mount that stops answering: its
// read runs on a thread of its own while the window goes on answering
// (paints, the transport, a close, SIGTERM), and what the read gives is
// taken on the window's thread, in the order the reads were asked for. A
// list edit asked for meanwhile (`then`) waits its turn behind them, so the
// list ends as it would have, had every read been instant.
#pragma once

#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

namespace head {

class ListReads {
 public:
  // Runs a function on the window's thread, from any thread.
  using Post = std::function<void(std::function<void()>)>;

  // With no way to post (tests, benchmarks), a read runs where it is asked for.
  void setPost(Post post) { state_->post = std::move(post); }

  template <class Result>
  void start(std::function<Result()> read, std::function<void(Result)> take);
  // Runs `edit` at once, or after the reads asked for before it.
  void then(std::function<void()> edit);
  // At the close: takes the reads that end within `bound`, in their order,
  // and drops the rest (a thread a dead mount holds touches nothing then).
  void finishWithin(std::chrono::milliseconds bound);
  bool idle() const { return state_->jobs.empty(); }

 private:
  using Deadline = std::chrono::steady_clock::time_point;
  struct Job {
    std::function<bool(Deadline)> readyBy;
    std::function<void()> take;
  };
  struct State {
    Post post;
    std::deque<Job> jobs;
    bool taking = false;  // a take runs (it may show a box, whose loop posts on)
  };
  static void takeReady(State& state);
  void startThread(std::function<void()> run);

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

template <class Result>
void ListReads::start(std::function<Result()> read, std::function<void(Result)> take) {
  auto result = std::make_shared<std::promise<Result>>();
  auto future = std::make_shared<std::future<Result>>(result->get_future());
  state_->jobs.push_back(
      {[future](Deadline by) { return future->wait_until(by) == std::future_status::ready; },
       [future, take = std::move(take)] { take(future->get()); }});
  startThread([result, read = std::move(read)] {
    try {
      result->set_value(read());
    } catch (...) {
      result->set_exception(std::current_exception());  // the take reports it
    }
  });
}

}  // namespace head

#include "head/autosave_read.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>

namespace autosave {

StartRead readForStart(Surroundings surroundings, const ReadUnderWay& underWay) {
  const std::string savePath = folderFor(surroundings) + "cur.lst";
  std::error_code absent;
  surroundings.savedListExists = std::filesystem::exists(savePath, absent);
  const std::string readPath = readFolderFor(surroundings) + "cur.lst";
  StartRead start;
  start.file = readPlaylistFile(readPath, NestedPlaylists::Kept, underWay);
  // A read-only copy reads the list beside it; the close compares with the
  // saves' cur.lst as it stood here.
  start.savedAsRead = readPath == savePath ? start.file.stamp : FileStamp::ofPath(savePath);
  start.answered = true;
  return start;
}

PendingStartRead::PendingStartRead() : state_(std::make_shared<State>()) {}

void PendingStartRead::settle(const std::function<void(State&)>& write) {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    write(*state_);
  }
  state_->changed.notify_all();
}

void PendingStartRead::underWay() {
  settle([](State& state) {
    if (state.progress == Progress::Opening) state.progress = Progress::UnderWay;
    state.lastAnswer = Clock::now();
  });
}

void PendingStartRead::end(StartRead read) {
  settle([&read](State& state) {
    state.read = std::move(read);
    state.progress = Progress::Ended;
  });
}

void PendingStartRead::fail(std::exception_ptr error) {
  settle([&error](State& state) {
    state.error = std::move(error);
    state.progress = Progress::Ended;
  });
}

PendingStartRead::Progress PendingStartRead::wait(Clock::time_point since,
                                                  std::chrono::milliseconds patience,
                                                  bool orUnderWay) const {
  std::unique_lock<std::mutex> lock(state_->mutex);
  const State& state = *state_;
  while (state.progress != Progress::Ended &&
         !(orUnderWay && state.progress == Progress::UnderWay)) {
    const Clock::time_point by = std::max(since, state.lastAnswer) + patience;
    if (Clock::now() >= by) break;
    state_->changed.wait_until(lock, by);
  }
  return state.progress;
}

StartRead PendingStartRead::result(Clock::time_point since, std::chrono::milliseconds patience) {
  if (wait(since, patience, false) != Progress::Ended) return {};
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (state_->error) std::rethrow_exception(state_->error);  // the window reports it
  if (!state_->read) return {};
  StartRead read = std::move(*state_->read);
  state_->read.reset();  // taken once
  return read;
}

// The thread holds the shared state alone, so a thread that a dead mount
// holds past the window's wait (or past the program's end) touches nothing
// of the window.
PendingStartRead startReadForStart(const Surroundings& surroundings) {
  PendingStartRead pending;
  auto run = [pending, surroundings]() mutable {
    try {
      pending.end(readForStart(surroundings, [&pending] { pending.underWay(); }));
    } catch (...) {
      pending.fail(std::current_exception());
    }
  };
  try {
    std::thread(run).detach();
  } catch (const std::system_error&) {
    run();  // no thread to be had: read as a plain start did
  }
  return pending;
}

BegunStart beginStart(std::string_view executablePath) {
  const Surroundings surroundings = surroundingsOf(executablePath);
  return {folderFor(surroundings), startReadForStart(surroundings)};
}

}  // namespace autosave

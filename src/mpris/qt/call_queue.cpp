/*
 * Holds two bounded queues of bus calls, the client whose request is under way and whether a turn
 * was asked for, all under one mutex. add, take, putBack and release can run on different threads,
 * and each reports that a turn should be asked for only while none is pending.
 */
#include "mpris/qt/call_queue.h"

#include <algorithm>

namespace mpris::qt {

// The caller holds mutex_. held_ counts as waiting, so a client's readings stay behind its request
// while that request is under way.
bool CallQueue::requestWaitingFrom(const QString& sender) const {
  return held_ == sender ||
         std::any_of(requests_.begin(), requests_.end(),
                     [&sender](const Call& call) { return call.message.service() == sender; });
}

CallQueue::Added CallQueue::add(Call call) {
  std::lock_guard lock(mutex_);
  // A quick call from a client with a request queued or held goes among the requests and counts
  // against kMostRequests.
  const bool behindARequest = !call.quick || requestWaitingFrom(call.message.service());
  std::deque<Call>& queue = behindARequest ? requests_ : readings_;
  const size_t most = behindARequest ? kMostRequests : kMostReadings;
  if (queue.size() >= most) return Added::Refused;
  queue.push_back(std::move(call));
  // Only the first add since the last take answers QueuedFirst; later adds rely on the turn
  // already asked for.
  if (turnAsked_) return Added::Queued;
  turnAsked_ = true;
  return Added::QueuedFirst;
}

CallQueue::Turn CallQueue::take() {
  std::lock_guard lock(mutex_);
  Turn turn;
  turn.readings.assign(std::make_move_iterator(readings_.begin()),
                       std::make_move_iterator(readings_.end()));
  readings_.clear();
  turnAsked_ = false;
  // While a request is held, no other request is taken, but the readings still are.
  if (held_ || requests_.empty()) return turn;
  turn.request = std::move(requests_.front());
  requests_.pop_front();
  held_ = turn.request->message.service();
  // Readings that waited behind a request of their client come forward now.
  while (!requests_.empty() && requests_.front().quick) {
    turn.after.push_back(std::move(requests_.front()));
    requests_.pop_front();
  }
  return turn;
}

bool CallQueue::putBack(std::vector<Call> behind) {
  std::lock_guard lock(mutex_);
  // Inserted at the front, so these readings keep their place ahead of requests that queued since.
  requests_.insert(requests_.begin(), std::make_move_iterator(behind.begin()),
                   std::make_move_iterator(behind.end()));
  // A request that ended within its turn (its answer came at once) was released already.
  if (held_ || turnAsked_ || requests_.empty()) return false;
  turnAsked_ = true;
  return true;
}

bool CallQueue::release() {
  std::lock_guard lock(mutex_);
  held_.reset();
  if (turnAsked_ || (requests_.empty() && readings_.empty())) return false;
  turnAsked_ = true;
  return true;
}

}  // namespace mpris::qt

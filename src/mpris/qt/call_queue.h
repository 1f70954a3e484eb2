// The calls that came from the bus and wait for the user-interface thread,
// with bounds, so that no client can hold the window: readings (cheap) and
// requests (which may open a file) wait apart, each queue has a limit past
// which a call is refused at once, and each turn of the event loop serves
// the readings waiting and one request, so the window's own events come
// between any two requests. A reading from a client that has a request
// waiting waits behind it, so every client sees its calls in its order.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace mpris::qt {

struct Call {
  QDBusMessage message;
  QDBusConnection connection;
  bool quick = false;  // a reading or a second start's items: cheap, served every turn
};

class CallQueue {
 public:
  static constexpr size_t kMostReadings = 256;
  static constexpr size_t kMostRequests = 32;

  enum class Added { Refused, Queued, QueuedFirst };  // QueuedFirst: a turn must be asked for

  // From any thread.
  Added add(Call call);

  struct Turn {
    std::vector<Call> readings;  // served first
    std::optional<Call> request;
    std::vector<Call> after;  // its client's readings that came behind it
    bool more = false;        // calls are left for another turn
  };
  Turn take();

 private:
  bool requestWaitingFrom(const QString& sender) const;

  std::mutex mutex_;
  std::deque<Call> readings_;
  std::deque<Call> requests_;
  bool turnAsked_ = false;
};

}  // namespace mpris::qt

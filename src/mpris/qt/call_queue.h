// The calls that came from the bus and wait for the user-interface thread,
// with bounds, so that no client can hold the window: readings (cheap) and
// requests (which may open a file) wait apart, each queue has a limit past
// which a call is refused at once, and each turn of the event loop serves
// the readings waiting and one request, so the window's own events come
// between any two requests. A reading from a client that has a request
// waiting waits behind it, so every client sees its calls in its order. A
// request may stay under way past its turn (its file made ready off the
// window's thread first): it holds the requests behind it and its client's
// readings until released, while the other readings go on being served.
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

  // The readings waiting and the first request; the request is under way
  // from here until released, and no turn takes another meanwhile.
  struct Turn {
    std::vector<Call> readings;  // served first
    std::optional<Call> request;
    std::vector<Call> after;  // its client's readings that came behind it
  };
  Turn take();
  // The request still under way past its turn: `behind` (its client's
  // readings taken after it) wait for it again.
  bool putBack(std::vector<Call> behind);  // true: a turn must be asked for
  bool release();                          // true: a turn must be asked for

 private:
  bool requestWaitingFrom(const QString& sender) const;

  std::mutex mutex_;
  std::deque<Call> readings_;
  std::deque<Call> requests_;
  bool turnAsked_ = false;
  std::optional<QString> held_;  // the client whose request is under way
};

}  // namespace mpris::qt

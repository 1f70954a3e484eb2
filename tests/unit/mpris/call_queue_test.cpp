// How calls from the bus wait for the window: which interface a call without
// an INTERFACE field means, the queues' bounds, and the order of a turn.
// Messages are made here, never sent: a method call's service() is its
// destination, which stands for the sending client.
#include "mpris/qt/call_queue.h"

#include <gtest/gtest.h>

#include "mpris/qt/member_lookup.h"

namespace {

using mpris::qt::Call;
using mpris::qt::CallQueue;

// The message is never sent. createMethodCall's first argument is the destination, which the tests
// read back through service() as the client's name.
QDBusMessage message(const QString& interface, const QString& member,
                     const QString& client = "client.a") {
  return QDBusMessage::createMethodCall(client, "/org/mpris/MediaPlayer2", interface, member);
}

// The empty interface leaves callTarget to choose one from the member name, and quick marks the
// call as a reading rather than a request. The unnamed QDBusConnection is never used to send.
Call call(const QString& member, bool quick, const QString& client = "client.a") {
  return {message({}, member, client), QDBusConnection(QString()), quick};
}

// Of the Properties members, only Set counts as a request rather than a reading, as the quick
// column shows.
TEST(CallTarget, TheNameDecidesWhenTheInterfaceIsMissing) {
  const struct {
    QString interface, member, expected;
    bool quick;
  } rows[] = {
      {"", "Get", "org.freedesktop.DBus.Properties", true},
      {"", "GetAll", "org.freedesktop.DBus.Properties", true},
      {"", "Set", "org.freedesktop.DBus.Properties", false},
      {"", "Introspect", "org.freedesktop.DBus.Introspectable", true},
      {"", "Ping", "org.freedesktop.DBus.Peer", true},
      {"", "Raise", "org.mpris.MediaPlayer2", false},
      {"", "Next", "org.mpris.MediaPlayer2.Player", false},
      {"", "Open", "org.orvane.Session1", true},
      {"org.mpris.MediaPlayer2.Player", "Play", "org.mpris.MediaPlayer2.Player", false},
  };
  for (const auto& row : rows) {
    mpris::qt::CallTarget target = mpris::qt::callTarget(message(row.interface, row.member));
    EXPECT_EQ(target.interface, row.expected) << row.member.toStdString();
    EXPECT_TRUE(target.errorName.isEmpty()) << row.member.toStdString();
    EXPECT_EQ(mpris::qt::isQuick(target, row.member), row.quick) << row.member.toStdString();
  }
  // Three cases give an empty interface and UnknownMethod: an unknown member, a known member on
  // the wrong interface (Next on the root one), and a known name on a foreign interface.
  for (const auto& [interface, member] : {std::pair<QString, QString>{"", "Dance"},
                                          {"org.mpris.MediaPlayer2", "Next"},
                                          {"org.example.Other", "Get"}}) {
    mpris::qt::CallTarget target = mpris::qt::callTarget(message(interface, member));
    EXPECT_TRUE(target.interface.isEmpty());
    EXPECT_EQ(target.errorName, "org.freedesktop.DBus.Error.UnknownMethod") << member.toStdString();
  }
}

// Only the first add into an empty queue returns QueuedFirst, the cue to ask for a turn. Requests
// and readings are bounded separately: client.b's readings still queue after the request queue
// refuses, until kMostReadings is reached.
TEST(CallQueue, EachQueueHasItsBoundAndOnlyTheFirstCallAsksForATurn) {
  CallQueue queue;
  EXPECT_EQ(queue.add(call("Next", false)), CallQueue::Added::QueuedFirst);
  for (size_t i = 1; i < CallQueue::kMostRequests; ++i)
    EXPECT_EQ(queue.add(call("Next", false)), CallQueue::Added::Queued);
  EXPECT_EQ(queue.add(call("Next", false)), CallQueue::Added::Refused);
  for (size_t i = 0; i < CallQueue::kMostReadings; ++i)
    EXPECT_EQ(queue.add(call("Get", true, "client.b")), CallQueue::Added::Queued);
  EXPECT_EQ(queue.add(call("Get", true, "client.b")), CallQueue::Added::Refused);
}

// Client a's reading waits behind its own request and comes back in after, not in readings. Client
// b's reading, queued before its Stop, is served at once. release() returns true while a request
// still waits and false once none is left, so the next add is QueuedFirst again.
TEST(CallQueue, ATurnServesTheReadingsAndOneRequestAndKeepsEachClientsOrder) {
  CallQueue queue;
  queue.add(call("Next", false, "client.a"));
  queue.add(call("Get", true, "client.a"));  // behind its own client's request
  queue.add(call("Get", true, "client.b"));
  queue.add(call("Stop", false, "client.b"));
  CallQueue::Turn first = queue.take();
  ASSERT_EQ(first.readings.size(), 1u);
  EXPECT_EQ(first.readings[0].message.service(), "client.b");
  ASSERT_TRUE(first.request);
  EXPECT_EQ(first.request->message.member(), "Next");
  ASSERT_EQ(first.after.size(), 1u);
  EXPECT_EQ(first.after[0].message.service(), "client.a");
  EXPECT_TRUE(queue.release()) << "a request waits";
  CallQueue::Turn second = queue.take();
  EXPECT_TRUE(second.readings.empty());
  ASSERT_TRUE(second.request);
  EXPECT_EQ(second.request->message.member(), "Stop");
  EXPECT_FALSE(queue.release());
  EXPECT_EQ(queue.add(call("Get", true)), CallQueue::Added::QueuedFirst) << "a new turn";
}

// A request under way past its turn holds the requests behind it and its
// own client's readings; other clients' readings go on being served.
TEST(CallQueue, ARequestUnderWayHoldsItsClientAndTheRequestsOnly) {
  CallQueue queue;
  queue.add(call("Next", false, "client.a"));
  queue.add(call("Get", true, "client.a"));
  CallQueue::Turn first = queue.take();
  ASSERT_TRUE(first.request);
  // Handing the turn's after list back leaves client a's request under way, and the call returns
  // false. An add from another client still answers QueuedFirst.
  EXPECT_FALSE(queue.putBack(std::move(first.after)));
  EXPECT_EQ(queue.add(call("Stop", false, "client.b")), CallQueue::Added::QueuedFirst);
  EXPECT_EQ(queue.add(call("Get", true, "client.a")), CallQueue::Added::Queued);
  EXPECT_EQ(queue.add(call("Get", true, "client.c")), CallQueue::Added::Queued);
  // Only client c is served meanwhile: client a's readings are held behind its open request, and
  // client b's Stop waits behind the requests.
  CallQueue::Turn meanwhile = queue.take();
  ASSERT_EQ(meanwhile.readings.size(), 1u);
  EXPECT_EQ(meanwhile.readings[0].message.service(), "client.c");
  EXPECT_FALSE(meanwhile.request);
  std::vector<std::string> served;  // the turns after the release, in their order
  // Each release ends the request under way. Putting the request in front of after records every
  // turn's calls in the order they run.
  while (queue.release()) {
    CallQueue::Turn turn = queue.take();
    if (turn.request) turn.after.insert(turn.after.begin(), *turn.request);
    for (const Call& call : turn.after)
      served.push_back((call.message.member() + " " + call.message.service()).toStdString());
  }
  EXPECT_EQ(served, (std::vector<std::string>{"Get client.a", "Stop client.b", "Get client.a"}));
}

}  // namespace

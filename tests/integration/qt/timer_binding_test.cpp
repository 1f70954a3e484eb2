// The form timer on Qt's event loop: it ticks while enabled and it has
// work, sleeps until the work is due, stops at the loop's next wait once
// there is none, and a timer that is enabled again ticks a full interval later.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <optional>
#include <vector>

#include "forms/qt/timer_binding.h"

namespace {

// Runs the event loop, waits included, for this long.
void runFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

TEST(TimerBinding, TicksWhileItHasWorkAndSleepsFromTheNextWaitOnceNot) {
  forms::Timer timer(20);
  bool needed = true;
  int ticks = 0;
  timer.due = [&] { return needed ? std::optional<int>(0) : std::nullopt; };
  timer.OnTimer = [&] {
    if (++ticks == 3) needed = false;
  };
  forms::qt::TimerBinding binding(timer);
  QElapsedTimer waited;
  waited.start();
  while (ticks < 3 && waited.elapsed() < 5000) runFor(10);
  ASSERT_EQ(ticks, 3);
  runFor(150);
  EXPECT_EQ(ticks, 3) << "ticked while not needed";

  QTimer::singleShot(0, [&] { needed = true; });  // work again, given by an event
  waited.restart();
  while (ticks < 4 && waited.elapsed() < 5000) runFor(10);
  EXPECT_EQ(ticks, 4);
}

// Work planned far ahead lets the thread sleep past many intervals; an event
// that brings it forward is seen before the loop waits again.
TEST(TimerBinding, SleepsUntilTheWorkIsDueAndWakesSoonerWhenAnEventBringsItForward) {
  using Clock = forms::Timer::Clock;
  forms::Timer timer(20);
  Clock::time_point dueAt = Clock::now() + std::chrono::milliseconds(300);
  std::vector<Clock::time_point> ticks;
  timer.due = [&] {
    return static_cast<int>(
        std::chrono::ceil<std::chrono::milliseconds>(dueAt - Clock::now()).count());
  };
  timer.OnTimer = [&] {
    ticks.push_back(Clock::now());
    dueAt = Clock::now() + std::chrono::seconds(30);
  };
  // The tick is held to when its work is due, not to a clock read after that
  // was planned: a loaded machine may run the lines between them late.
  const auto firstDue = dueAt;
  const auto start = Clock::now();
  forms::qt::TimerBinding binding(timer);
  while (ticks.empty() && Clock::now() - start < std::chrono::seconds(5)) runFor(10);
  ASSERT_EQ(ticks.size(), 1u);
  EXPECT_GE(ticks[0], firstDue) << "ticked before its work";

  runFor(200);
  EXPECT_EQ(ticks.size(), 1u) << "the next work is 30 s away";
  const auto broughtAt = Clock::now();
  QTimer::singleShot(0, [&] { dueAt = Clock::now(); });
  while (ticks.size() < 2 && Clock::now() - broughtAt < std::chrono::seconds(5)) runFor(10);
  ASSERT_EQ(ticks.size(), 2u);
  EXPECT_LT(ticks[1] - broughtAt, std::chrono::seconds(5));
}

TEST(TimerBinding, StopsWhenDisabledAndTicksAFullIntervalAfterItIsEnabledAgain) {
  forms::Timer timer(100);
  std::vector<qint64> tickTimes;
  QElapsedTimer clock;
  clock.start();
  timer.OnTimer = [&] {
    tickTimes.push_back(clock.elapsed());
    timer.setEnabled(false);
  };
  forms::qt::TimerBinding binding(timer);
  while (tickTimes.empty() && clock.elapsed() < 5000) runFor(10);
  ASSERT_EQ(tickTimes.size(), 1u);
  runFor(250);
  EXPECT_EQ(tickTimes.size(), 1u) << "ticked while disabled";

  const qint64 enabledAt = clock.elapsed();
  timer.setEnabled(true);
  while (tickTimes.size() < 2 && clock.elapsed() < enabledAt + 5000) runFor(10);
  ASSERT_EQ(tickTimes.size(), 2u);
  EXPECT_GE(tickTimes[1] - enabledAt, 99);
}

}  // namespace

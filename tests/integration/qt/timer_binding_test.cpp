// The form timer on Qt's event loop: it ticks while enabled and needed,
// stops at the loop's next wait once it is not needed, and a timer that is
// enabled again ticks a full interval later.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <vector>

#include "forms/qt/timer_binding.h"

namespace {

// Runs the event loop, waits included, for this long.
void runFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

TEST(TimerBinding, TicksWhileNeededAndSleepsFromTheNextWaitOnceNot) {
  forms::Timer timer(20);
  bool needed = true;
  int ticks = 0;
  timer.needed = [&] { return needed; };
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

// The timer's plan: a tick when there is work, never sooner than an interval
// after the last tick or the start, and none while there is nothing to do.
#include "forms/timer.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using std::chrono::milliseconds;
using Clock = forms::Timer::Clock;

// Milliseconds from t0 to the planned tick, or -1 for none.
long long plannedAfter(forms::Timer& timer, Clock::time_point t0, int nowMs) {
  // An empty result means no tick is planned. Otherwise the result is turned into whole
  // milliseconds since t0.
  auto next = timer.nextTick(t0 + milliseconds(nowMs));
  return next ? std::chrono::duration_cast<milliseconds>(*next - t0).count() : -1;
}

// Each case builds a fresh 50 ms timer and first asks with work due at once, which fixes the start
// at t0. The second ask then shows the rule: work due 300 ms after an ask at 10 ticks at 310,
// while work due 20 ms after 10 would be 30, so the interval's 50 wins.
TEST(Timer, PlansTheTickWhenItsWorkIsDueButNeverSoonerThanAnInterval) {
  struct {
    const char* name;
    // This is milliseconds from the ask until the work is due: negative is overdue, and empty
    // means there is no work.
    std::optional<int> due;
    int askedAtMs;
    long long tickAtMs;
  } cases[] = {
      {"work at once: a full interval after the start", 0, 10, 50},
      {"work later than an interval: when it is due", 300, 10, 310},
      {"work due before the interval: the interval", 20, 10, 50},
      {"work overdue: the interval still", -40, 60, 60},
      {"no work: no tick", std::nullopt, 10, -1},
  };
  for (const auto& c : cases) {
    forms::Timer timer(50);
    const auto t0 = Clock::now();
    timer.due = [] { return std::optional<int>(0); };
    ASSERT_EQ(plannedAfter(timer, t0, 0), 50);  // the start
    timer.due = [&] { return c.due; };
    EXPECT_EQ(plannedAfter(timer, t0, c.askedAtMs), c.tickAtMs) << c.name;
  }
}

// Work at 0 plans 50, and no work at 30 plans nothing. New work at 200 counts a fresh interval to
// 250 instead of the 50 already passed, and enabling again at 400 likewise gives 450.
TEST(Timer, AStartAfterSleepOrDisablingCountsItsIntervalAfresh) {
  forms::Timer timer(50);
  std::optional<int> due = 0;
  timer.due = [&] { return due; };
  const auto t0 = Clock::now();
  EXPECT_EQ(plannedAfter(timer, t0, 0), 50);
  due.reset();
  EXPECT_EQ(plannedAfter(timer, t0, 30), -1);
  due = 0;
  EXPECT_EQ(plannedAfter(timer, t0, 200), 250) << "given work again at 200";
  timer.setEnabled(false);
  EXPECT_EQ(plannedAfter(timer, t0, 210), -1) << "disabled";
  timer.setEnabled(true);
  EXPECT_EQ(plannedAfter(timer, t0, 400), 450) << "enabled again at 400";

  // With no due function set, the timer plans every interval from its first ask, so asks at 0 and
  // at 20 both give 50.
  forms::Timer plain(50);  // no schedule: every interval
  EXPECT_EQ(plannedAfter(plain, t0, 0), 50);
  EXPECT_EQ(plannedAfter(plain, t0, 20), 50);
}

TEST(Timer, ATickCountsTheNextIntervalFromItself) {
  forms::Timer timer(50);
  int ticks = 0;
  timer.OnTimer = [&] { ++ticks; };
  timer.due = [] { return std::optional<int>(0); };
  const auto before = Clock::now();
  // This ask fixes the start at before, so the strict check below can only pass if the tick
  // replaced it with its own later time.
  timer.nextTick(before);
  timer.tick();
  const auto after = Clock::now();
  ASSERT_EQ(ticks, 1);
  auto next = timer.nextTick(after);
  ASSERT_TRUE(next);
  // The tick ran between before and after, so the next tick must lie within 50 ms past that span.
  EXPECT_GE(*next, before + milliseconds(50));
  EXPECT_LE(*next, after + milliseconds(50));
  EXPECT_GT(*next, before + milliseconds(50)) << "counted from the tick, not the start";
}

}  // namespace

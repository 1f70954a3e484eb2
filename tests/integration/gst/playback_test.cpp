// Playing: to the end and its report, the commands that cut a play short,
// seeking, the rewind at the end, and reports that outlive what they report.
#include <algorithm>
#include <functional>
#include <thread>

#include "device_test.h"
#include "test_media.h"

using media::ModePaused;
using media::ModePlaying;
using media::ModeStopped;
using std::chrono::steady_clock;

namespace {

int64_t msSince(steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(steady_clock::now() - start).count();
}

struct Medium {
  const char* name;
  std::string (*path)();
  int32_t length;  // nominal
  int32_t slack;   // what the encoder may add or the parser's estimate miss by
};

void PrintTo(const Medium& medium, std::ostream* out) {
  *out << medium.name;
}

class PlaysToTheEnd : public DeviceTest, public ::testing::WithParamInterface<Medium> {};

}  // namespace

TEST_P(PlaysToTheEnd, InRealTimeAndStopsAtExactlyItsLength) {
  open(GetParam().path());
  const int32_t length = device->DeviceLength();
  EXPECT_NEAR(length, GetParam().length, GetParam().slack);
  EXPECT_EQ(device->DevicePosition(), 0);

  auto start = steady_clock::now();
  device->DevicePlay();
  EXPECT_EQ(device->DeviceMode(), ModePlaying);
  ui.pumpFor(std::chrono::milliseconds(length / 2));
  EXPECT_EQ(device->DeviceMode(), ModePlaying);
  EXPECT_GT(device->DevicePosition(), 0);
  EXPECT_LT(device->DevicePosition(), length);

  // Read as the seek bar does, while it still plays: never the length. (The
  // mode is read after the position: still playing then, so it was before.)
  int32_t highest = 0;
  ui.pumpUntil(
      [&] {
        int32_t position = device->DevicePosition();
        if (device->DeviceMode() == ModePlaying) highest = std::max(highest, position);
        return !reports.empty();
      },
      5s);
  EXPECT_LT(highest, length);
  EXPECT_GT(highest, length * 8 / 10);
  ASSERT_TRUE(waitForReports(1));
  EXPECT_GE(msSince(start), length * 9 / 10) << "faster than real time";
  EXPECT_EQ(reports[0].mode, ModeStopped);
  EXPECT_EQ(reports[0].position, length);
  EXPECT_EQ(reports[0].length, length);
  ui.pumpFor(100ms);
  EXPECT_EQ(reports.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Media, PlaysToTheEnd,
                         ::testing::Values(Medium{"wav", testmedia::wav, 500, 1},
                                           Medium{"mp3", testmedia::mp3, 500, 80},
                                           Medium{"mp2", testmedia::mp2, 500, 80},
                                           Medium{"avi", testmedia::avi, 520, 30},
                                           Medium{"cut_mp3", testmedia::cutMp3, 600, 100}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// The timer reads the position at its ticks, here more often than it ever
// does; between the sink's answers the device moves the last one on by the
// time gone since.
TEST_F(DeviceTest, WhilePlayingThePositionKeepsPaceWithTheClockAndNeverStepsBack) {
  open(testmedia::longWav());
  playKeepingPaceWithTheClock(7ms, device->DeviceLength() - 150);
}

TEST_F(DeviceTest, PauseAndStopHoldThePositionAndPlayGoesOnFromIt) {
  struct Case {
    const char* name;
    void (media::MediaDevice::*command)();
    media::Mode mode;
  };
  for (Case c : {Case{"pause", &media::MediaDevice::DevicePause, ModePaused},
                 Case{"stop", &media::MediaDevice::DeviceStop, ModeStopped}}) {
    SCOPED_TRACE(c.name);
    reports.clear();
    open(testmedia::longWav());
    const int32_t length = device->DeviceLength();
    auto start = steady_clock::now();
    device->DevicePlay();
    ui.pumpFor(300ms);
    ((*device).*c.command)();
    EXPECT_EQ(device->DeviceMode(), c.mode);
    const int32_t held = device->DevicePosition();
    EXPECT_GT(held, 0);
    EXPECT_LE(held, msSince(start) + 10) << "ahead of the clock";
    ASSERT_TRUE(waitForReports(1));
    EXPECT_EQ(reports[0].mode, c.mode);
    EXPECT_EQ(reports[0].position, held);
    ui.pumpFor(200ms);
    EXPECT_EQ(device->DevicePosition(), held);

    device->DevicePlay();
    EXPECT_EQ(device->DeviceMode(), ModePlaying);
    auto resumed = steady_clock::now();
    ui.pumpFor(100ms);
    EXPECT_GT(device->DevicePosition(), held);
    ASSERT_TRUE(waitForReports(2));
    EXPECT_GE(msSince(resumed), (length - held) * 9 / 10);
    EXPECT_EQ(reports[1].position, length);
    EXPECT_EQ(reports[1].mode, ModeStopped);
  }
}

TEST_F(DeviceTest, EveryCommandCutsThePlayShortWithOneReport) {
  struct Case {
    const char* name;
    std::function<void()> command;
  };
  const Case cases[] = {
      {"pause", [&] { device->DevicePause(); }},  {"stop", [&] { device->DeviceStop(); }},
      {"seek", [&] { device->DeviceSeek(100); }}, {"another play", [&] { device->DevicePlay(); }},
      {"close", [&] { device->DeviceClose(); }},  {"open", [&] { open(testmedia::wav()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(testmedia::longWav());
    EXPECT_EQ(device->DevicePosition(), 0);
    device->DevicePlay();
    ui.pumpFor(150ms);
    reports.clear();
    c.command();
    ui.pumpFor(100ms);
    ASSERT_EQ(reports.size(), 1u);
    if (reports[0].length != -1) {
      EXPECT_LT(reports[0].position, reports[0].length);
    }
    device->DeviceClose();
    ui.pump();
  }
}

TEST_F(DeviceTest, SeekIsClampedAndLeavesTheDeviceStopped) {
  open(testmedia::longWav());
  const int32_t length = device->DeviceLength();
  struct Case {
    int32_t asked, lands;
    bool rewinds;  // the next play starts from the beginning
  };
  for (Case c : {Case{-100, 0, false}, Case{300, 300, false}, Case{length, length, true},
                 Case{length + 5000, length, true}}) {
    SCOPED_TRACE(c.asked);
    device->DevicePlay();
    ui.pumpFor(100ms);
    device->DeviceSeek(c.asked);
    EXPECT_EQ(device->DeviceMode(), ModeStopped);
    if (c.lands == length) {
      EXPECT_EQ(device->DevicePosition(), length);
    } else {
      EXPECT_NEAR(device->DevicePosition(), c.lands, 10);
    }
    ui.pumpFor(100ms);
    EXPECT_EQ(device->DeviceMode(), ModeStopped);

    device->DevicePlay();
    ui.pumpFor(100ms);
    int32_t from = c.rewinds ? 0 : c.lands;
    EXPECT_GT(device->DevicePosition(), from + 30);
    EXPECT_LT(device->DevicePosition(), from + 250);
  }
}

TEST_F(DeviceTest, PlayAtTheEndStartsFromTheBeginning) {
  open(testmedia::wav());
  const int32_t length = device->DeviceLength();
  device->DevicePlay();
  ASSERT_TRUE(waitForReports(1));
  ASSERT_EQ(device->DevicePosition(), length);

  auto again = steady_clock::now();
  device->DevicePlay();
  EXPECT_EQ(device->DeviceMode(), ModePlaying);
  ui.pumpFor(100ms);
  EXPECT_LT(device->DevicePosition(), 250);
  ASSERT_TRUE(waitForReports(2));
  EXPECT_GE(msSince(again), length * 9 / 10);
  EXPECT_EQ(reports[1].position, length);
  EXPECT_EQ(reports[1].mode, ModeStopped);
}

// As the engine does: the report of an entry that ran out opens the next and
// plays it; the last one's handler even destroys the device.
TEST_F(DeviceTest, AReportMayOpenTheNextEntryOrDestroyTheDevice) {
  std::vector<std::string> next = {testmedia::mp3(), testmedia::wav()};
  int ended = 0;
  device->OnNotify = [&] {
    if (device->DevicePosition() != device->DeviceLength()) return;
    ++ended;
    if (next.empty()) {
      device.reset();
      return;
    }
    open(next.back());
    next.pop_back();
    device->DevicePlay();
  };
  open(testmedia::wav());
  auto start = steady_clock::now();
  device->DevicePlay();
  EXPECT_TRUE(ui.pumpUntil([&] { return device == nullptr; }, 5s));
  EXPECT_EQ(ended, 3);
  EXPECT_GE(msSince(start), 3 * 500 * 9 / 10);
}

// The end of one file must not end the next, however close the two are.
TEST_F(DeviceTest, TheEndOfAClosedFileDoesNotReachTheNext) {
  open(testmedia::wav());
  const int32_t length = device->DeviceLength();
  for (int offset : {-40, -20, -5, 0, 5, 20, 40}) {
    SCOPED_TRACE(offset);
    device->DeviceClose();
    ui.pump();
    reports.clear();
    open(testmedia::wav());
    auto start = steady_clock::now();
    device->DevicePlay();
    ui.pumpUntil([&] { return msSince(start) >= length + offset; }, 2s);
    open(testmedia::longWav());
    EXPECT_EQ(device->DevicePosition(), 0);
    device->DevicePlay();
    ui.pumpFor(150ms);
    EXPECT_EQ(device->DeviceMode(), ModePlaying);
    EXPECT_LT(device->DevicePosition(), 400);
    EXPECT_EQ(reports.size(), 1u) << "the first file's play reports once: "
                                  << ::testing::PrintToString(reports);
  }
}

// The entry runs out while the UI thread is busy, and the user plays it again
// before the queue is pumped: the queued end belongs to the old play.
TEST_F(DeviceTest, AnEndStillQueuedDoesNotStopTheNextPlay) {
  open(testmedia::wav());
  const int32_t length = device->DeviceLength();
  device->DevicePlay();
  for (auto end = steady_clock::now() + 3s; steady_clock::now() < end;) {
    if (device->DeviceMode() == ModeStopped) break;  // ran out; the queue is not pumped
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_EQ(device->DeviceMode(), ModeStopped);
  EXPECT_EQ(device->DevicePosition(), length);
  EXPECT_TRUE(reports.empty());

  device->DevicePlay();
  ui.pumpFor(100ms);
  EXPECT_EQ(device->DeviceMode(), ModePlaying);
  EXPECT_LT(device->DevicePosition(), 250);
  ASSERT_EQ(reports.size(), 1u);
  ASSERT_TRUE(waitForReports(2));
  EXPECT_EQ(reports[1].position, length);
}

TEST_F(DeviceTest, ReportCallsOnNotifyAsItIsAtDelivery) {
  open(testmedia::wav());
  int replaced = 0;

  device->DevicePlay();
  device->DevicePause();  // the report is posted now, delivered at the next pump
  device->OnNotify = [&] { ++replaced; };
  ui.pump();
  EXPECT_EQ(replaced, 1);
  EXPECT_TRUE(reports.empty());

  device->DevicePlay();
  device->DevicePause();
  device->OnNotify = nullptr;
  ui.pump();
  EXPECT_EQ(replaced, 1);

  // Gone with its device: the work the bus queued for the end of the entry
  // and the report that the stop queued do nothing.
  device->OnNotify = [&] { ++replaced; };
  device->DevicePlay();
  std::this_thread::sleep_for(700ms);
  device->DeviceStop();
  device.reset();
  ui.pump();
  EXPECT_EQ(replaced, 1);
}

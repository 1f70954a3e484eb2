// The next entry prepared ahead: what follows the end of an entry that ran
// into it. The engine's report comes at that end as ever, and whatever the
// engine does then (the prepared file, another one, a stop) behaves as it
// would with nothing prepared.

#include "device_test.h"
#include "test_media.h"

using media::ModeNotReady;
using media::ModePlaying;
using media::ModeStopped;
using std::chrono::steady_clock;

namespace {

std::string missing() {
  return testmedia::folder() + "/no-such-entry.wav";
}

std::string undecodable() {
  return testmedia::bytesFile("undecodable.wav", "RIFF" + testmedia::randomBytes(4096));
}

struct AfterTheEnd {
  const char* name;
  std::string (*prepared)();
  std::string (*opened)();  // null: stopped and rewound, then played again
  int32_t length;           // of what plays next, nominal; 0: nothing opens
};

int64_t msSince(steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(steady_clock::now() - start).count();
}

void PrintTo(const AfterTheEnd& c, std::ostream* out) {
  *out << c.name;
}

class PreparedNext : public DeviceTest, public ::testing::WithParamInterface<AfterTheEnd> {};

}  // namespace

TEST_P(PreparedNext, TheEndReportsAsEverAndWhatFollowsPlaysWhole) {
  const AfterTheEnd& c = GetParam();
  open(testmedia::longWav());
  const int32_t first = device->DeviceLength();
  auto played = steady_clock::now();
  device->DevicePlay();
  device->DevicePrepare(c.prepared());
  ASSERT_TRUE(waitForReports(1));
  EXPECT_GE(msSince(played), first * 9 / 10) << "the entry played whole";
  EXPECT_EQ(reports[0].position, first);
  EXPECT_EQ(reports[0].length, first);
  EXPECT_EQ(reports[0].mode, ModeStopped);

  auto start = steady_clock::now();
  if (c.opened == nullptr) {
    device->DeviceStop();  // as the engine stops at the end of the list
    device->DeviceSeek(0);
    EXPECT_EQ(device->DevicePosition(), 0);
    EXPECT_EQ(device->DeviceMode(), ModeStopped);
    EXPECT_EQ(device->DeviceLength(), first);
  } else {
    device->DeviceClose();
    if (c.length == 0) {
      EXPECT_THROW(open(c.opened()), media::EMCIDeviceError);
      EXPECT_EQ(device->DeviceMode(), ModeNotReady);
      return;
    }
    open(c.opened());
  }
  device->DevicePlay();
  EXPECT_EQ(device->DeviceMode(), ModePlaying);
  const int32_t length = device->DeviceLength();
  EXPECT_NEAR(length, c.length, 80);
  ui.pumpFor(100ms);
  int32_t early = device->DevicePosition();
  EXPECT_LT(early, 300) << "from its start";
  ASSERT_TRUE(waitForReports(2));
  EXPECT_GE(msSince(start), length * 9 / 10) << "played whole, in real time";
  EXPECT_EQ(reports[1].position, length);
  EXPECT_EQ(reports[1].mode, ModeStopped);
}

INSTANTIATE_TEST_SUITE_P(
    Device, PreparedNext,
    ::testing::Values(AfterTheEnd{"ThePreparedFile", testmedia::wav, testmedia::wav, 500},
                      AfterTheEnd{"TheSameFileAgain", testmedia::longWav, testmedia::longWav, 1200},
                      AfterTheEnd{"AnotherFile", testmedia::wav, testmedia::mp3, 500},
                      AfterTheEnd{"AStop", testmedia::wav, nullptr, 1200},
                      AfterTheEnd{"APreparedFileThatIsMissing", missing, missing, 0},
                      AfterTheEnd{"APreparedFileThatCannotPlay", undecodable, undecodable, 0}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A short file is read to its end as it prerolls, so the playbin holds the
// prepared one from then on: a seek near the end, a pause and a play still
// act on the entry itself.
TEST_F(DeviceTest, ASeekOrPauseNearTheEndOfAnEntryPreparedAheadActsOnThatEntry) {
  open(testmedia::longWav());
  const int32_t length = device->DeviceLength();
  device->DevicePlay();
  device->DevicePrepare(testmedia::wav());
  ASSERT_TRUE(ui.pumpUntil([&] { return device->DevicePosition() > length - 300; }, 5s));
  device->DevicePause();
  int32_t paused = device->DevicePosition();
  EXPECT_GT(paused, length - 300);
  EXPECT_LT(paused, length);
  device->DeviceSeek(length - 400);
  EXPECT_EQ(device->DevicePosition(), length - 400);
  EXPECT_EQ(device->DeviceMode(), ModeStopped);
  EXPECT_EQ(device->DeviceLength(), length);
  ASSERT_TRUE(waitForReports(1));  // of the play the pause cut short

  auto start = steady_clock::now();
  device->DevicePlay();
  ASSERT_TRUE(waitForReports(2));
  EXPECT_GE(msSince(start), 400 * 9 / 10) << "the rest of the entry, not of the prepared one";
  EXPECT_EQ(reports[1].position, length);
  EXPECT_EQ(reports[1].length, length);
}

// The program may end just as an entry runs out into the prepared one, whose
// start the sink holds: the hold lets go, so the device goes at once rather
// than give up its playbin at the time-out.
TEST_F(DeviceTest, TheDeviceGoesAtOnceWhileThePreparedStartIsHeld) {
  open(testmedia::wav());
  device->DevicePlay();
  device->DevicePrepare(testmedia::wav());
  ASSERT_TRUE(waitForReports(1));
  auto start = steady_clock::now();
  device.reset();
  EXPECT_LT(msSince(start), 2000) << "the device waited for the held start";
}

namespace {

struct HandedTo {
  const char* name;
  std::string (*next)();
};

void PrintTo(const HandedTo& c, std::ostream* out) {
  *out << c.name;
}

class HandedOver : public DeviceTest, public ::testing::WithParamInterface<HandedTo> {};

}  // namespace

// The entry that follows answers for itself from its first tick, whatever
// kind of file came before: its length, its position from its start, and a
// seek at once that lands where it was asked to.
TEST_P(HandedOver, LengthPositionAndSeekAreTheNewEntrysFromTheFirstTick) {
  open(testmedia::longWav());
  device->DevicePlay();
  device->DevicePrepare(GetParam().next());
  ASSERT_TRUE(waitForReports(1));
  device->DeviceClose();
  open(GetParam().next());
  device->DevicePlay();
  const int32_t length = device->DeviceLength();
  EXPECT_NEAR(length, 4000, 80);
  ui.pumpFor(50ms);
  EXPECT_LT(device->DevicePosition(), 300) << "from its start";
  EXPECT_EQ(device->DeviceLength(), length);

  ui.pumpFor(250ms);
  EXPECT_GT(device->DevicePosition(), 100) << "moving on";
  device->DeviceSeek(2500);
  EXPECT_EQ(device->DevicePosition(), 2500);
  device->DevicePlay();
  ui.pumpFor(200ms);
  EXPECT_NEAR(device->DevicePosition(), 2700, 150) << "played on from where the seek went";
  EXPECT_EQ(device->DeviceLength(), length);
}

INSTANTIATE_TEST_SUITE_P(Device, HandedOver,
                         ::testing::Values(HandedTo{"WavToMp3", testmedia::fourMp3},
                                           HandedTo{"WavToMp2", testmedia::fourMp2},
                                           HandedTo{"WavToWav", testmedia::fourWav}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

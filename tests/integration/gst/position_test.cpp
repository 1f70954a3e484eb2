// The position while playing comes from a reading of the sound sink moved on
// by the steady clock: it keeps pace over many readings, and no reading
// outlives the stretch of playing it was taken in.
#include "media/gst/position.h"
#include "device_test.h"
#include "test_media.h"

using media::ModePlaying;
using std::chrono::steady_clock;

namespace {

constexpr auto kLife = media::PositionSource::kReadingLife;

int64_t msSince(steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(steady_clock::now() - start).count();
}

// Reads the position as the timer does until `until` ms of playing have gone.
void readWhilePlaying(UiQueue& ui, media::MediaDevice& device, int64_t until,
                      steady_clock::time_point start) {
  while (msSince(start) < until) {
    ui.pumpFor(20ms);
    device.DevicePosition();
  }
}

}  // namespace

TEST_F(DeviceTest, OverSeveralReadingsThePositionKeepsPaceWithTheClock) {
  open(testmedia::fourWav());
  playKeepingPaceWithTheClock(20ms, 3200);
}

// Each command comes just after a fresh reading was taken while playing, and
// the next play comes while that reading would still be good: kept, it would
// put the position where the old stretch would have been by now.
TEST_F(DeviceTest, NoReadingOutlivesTheStretchOfPlayingItWasTakenIn) {
  struct Case {
    const char* name;
    std::function<void(media::MediaDevice&)> command;
    int32_t from;  // where the next play starts; -1: where the command left it
  };
  const Case cases[] = {
      {"pause", [](media::MediaDevice& d) { d.DevicePause(); }, -1},
      {"stop", [](media::MediaDevice& d) { d.DeviceStop(); }, -1},
      {"seek back", [](media::MediaDevice& d) { d.DeviceSeek(200); }, 200},
      {"another file",
       [](media::MediaDevice& d) {
         d.DeviceClose();
         d.FileName = testmedia::longWav();
         d.DeviceOpen();
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(testmedia::fourWav());
    auto start = steady_clock::now();
    device->DevicePlay();
    readWhilePlaying(ui, *device, (kLife + 100ms).count(), start);  // the second reading
    c.command(*device);
    const int32_t from = c.from >= 0 ? c.from : device->DevicePosition();
    ui.pumpFor(kLife / 2);
    // The new stretch starts within DevicePlay, so no sooner than here. A
    // reading kept from before would run ahead of it by the wait above; a
    // fresh one, by no more than a sound just starting does.
    auto resumed = steady_clock::now();
    device->DevicePlay();
    ASSERT_EQ(device->DeviceMode(), ModePlaying);
    EXPECT_LE(device->DevicePosition(), from + 100);
    ui.pumpFor(300ms);
    const int32_t later = device->DevicePosition();
    EXPECT_GE(later, from + 150);
    EXPECT_LE(later, from + msSince(resumed) + kLife.count() / 4);
    device->DeviceClose();
    ui.pump();
  }
}

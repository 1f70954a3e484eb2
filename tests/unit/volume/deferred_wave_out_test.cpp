// The volume device made in the background: until it is there the window
// sees one device with volume control that has no volume yet; the made device
// is taken over on the user-interface thread (here: whenever the test runs
// what was posted), and the window is told then. A write before the device
// first answers is kept and carried out once it does.
#include "volume/deferred_wave_out.h"

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <thread>

#include "fakes/fake_wave_out.h"

namespace {

using volume::DeferredWaveOut;

// What the making thread posted, run when the test says.
struct UiQueue {
  std::mutex mutex;
  std::vector<std::function<void()>> posted;

  volume::PostFunction post() {
    return [this](std::function<void()> f) {
      std::lock_guard lock(mutex);
      posted.push_back(std::move(f));
    };
  }
  // Waits for the making thread's post, then runs everything posted.
  void runWhenPosted() {
    for (;;) {
      std::vector<std::function<void()>> now;
      {
        std::lock_guard lock(mutex);
        now.swap(posted);
      }
      for (auto& f : now) f();
      if (!now.empty()) return;
      std::this_thread::yield();
    }
  }
};

struct Made {
  FakeWaveOut* device = nullptr;
  DeferredWaveOut::Factory factory() {
    return [this] {
      auto fake = std::make_unique<FakeWaveOut>();
      fake->devices = {{volume::WAVECAPS_VOLUME, 0x40004000}};
      device = fake.get();
      return fake;
    };
  }
};

const volume::WaveOutCaps kMeanwhile{"Default output", volume::WAVECAPS_VOLUME};

TEST(DeferredWaveOut, OffersTheGivenDeviceWithNoVolumeUntilTheRealOneIsThere) {
  UiQueue ui;
  Made made;
  DeferredWaveOut waveOut(made.factory(), kMeanwhile, ui.post());
  waveOut.start();
  // Not taken over before the user-interface thread runs what was posted.
  EXPECT_EQ(waveOut.GetNumDevs(), 1u);
  volume::WaveOutCaps caps;
  ASSERT_TRUE(waveOut.GetDevCaps(0, caps));
  EXPECT_EQ(caps.name, "Default output");
  EXPECT_EQ(caps.dwSupport, volume::WAVECAPS_VOLUME);
  EXPECT_FALSE(waveOut.GetDevCaps(1, caps));
  uint32_t level = 7;
  EXPECT_FALSE(waveOut.GetVolume(0, level));
  EXPECT_TRUE(waveOut.SetVolume(0, 0x0F000F00));
  EXPECT_TRUE(waveOut.SetVolume(0, 0x10001000)) << "kept, the last one only";
  EXPECT_FALSE(waveOut.SetVolume(1, 0x10001000)) << "no such device";
  EXPECT_FALSE(waveOut.ready());

  int told = 0;
  waveOut.OnVolumeChange = [&] { ++told; };
  ui.runWhenPosted();
  ASSERT_TRUE(waveOut.ready());
  EXPECT_EQ(told, 1) << "the window is told there is a volume to show";
  ASSERT_TRUE(waveOut.GetVolume(0, level));
  EXPECT_EQ(level, 0x10001000u) << "the write kept from before the take-over";
  EXPECT_TRUE(waveOut.SetVolume(0, 0x20002000));
  EXPECT_EQ(made.device->writes, (std::vector<uint32_t>{0x10001000, 0x20002000}));

  // The real device's notifications reach whatever OnVolumeChange holds then.
  made.device->changeByAnotherProgram(0, 0x30003000);
  EXPECT_EQ(told, 2);
  int toldNew = 0;
  waveOut.OnVolumeChange = [&] { ++toldNew; };
  made.device->changeByAnotherProgram(0, 0x31003100);
  waveOut.OnVolumeChange = nullptr;
  made.device->changeByAnotherProgram(0, 0x32003200);
  EXPECT_EQ(told, 2);
  EXPECT_EQ(toldNew, 1);
}

// A device still reaching its sound server refuses writes (the fake's
// `failing`); what the window wrote meanwhile is written when the device
// tells of the server's volume, before the window reads it. Once the device
// has answered, a refused write is dropped as the device drops it.
TEST(DeferredWaveOut, AWriteBeforeTheSoundServerAnswersIsWrittenWhenItDoes) {
  UiQueue ui;
  Made made;
  DeferredWaveOut waveOut(made.factory(), kMeanwhile, ui.post());
  waveOut.start();
  ui.runWhenPosted();
  made.device->failing = true;
  EXPECT_TRUE(waveOut.SetVolume(0, 0x50005000));
  uint32_t level = 0;
  EXPECT_FALSE(waveOut.GetVolume(0, level));
  std::vector<uint32_t> seen;
  waveOut.OnVolumeChange = [&] {
    uint32_t now = 0;
    if (waveOut.GetVolume(0, now)) seen.push_back(now);
  };
  made.device->failing = false;
  made.device->changeByAnotherProgram(0, 0x40004000);  // the server's first report
  EXPECT_EQ(seen, std::vector<uint32_t>{0x50005000});
  EXPECT_EQ(made.device->writes, std::vector<uint32_t>{0x50005000});

  made.device->failing = true;  // the server went away
  EXPECT_FALSE(waveOut.SetVolume(0, 0x60006000));
  made.device->failing = false;
  made.device->changeByAnotherProgram(0, 0x40004000);
  EXPECT_EQ(made.device->writes, std::vector<uint32_t>{0x50005000}) << "dropped, not kept";
}

TEST(DeferredWaveOut, ADeviceThatCannotBeMadeLeavesTheOfferAsItWasAndSaysSoAtTheFirstWrite) {
  UiQueue ui;
  int makings = 0, told = 0;
  {
    DeferredWaveOut waveOut(
        [&makings]() -> std::unique_ptr<volume::WaveOut> {
          ++makings;
          throw std::runtime_error("Cannot load orvane-pulseaudio.so");
        },
        kMeanwhile, ui.post());
    waveOut.OnUnavailable = [&told] { ++told; };
    waveOut.start();
    waveOut.start();
    EXPECT_TRUE(waveOut.SetVolume(0, 0x10001000)) << "kept while the making may still succeed";
    ui.runWhenPosted();
    EXPECT_FALSE(waveOut.ready());
    EXPECT_EQ(told, 0) << "nothing is said before a press after the failure";
    EXPECT_FALSE(waveOut.SetVolume(0, 0x20002000));
    EXPECT_FALSE(waveOut.SetVolume(0, 0x30003000));
    EXPECT_EQ(waveOut.GetNumDevs(), 1u);
  }  // the destructor waits for the making
  EXPECT_EQ(makings, 1);
  EXPECT_EQ(told, 1);
}

TEST(DeferredWaveOut, ATakeOverPostedAfterTheEndFindsNoOne) {
  UiQueue ui;
  Made made;
  {
    DeferredWaveOut waveOut(made.factory(), kMeanwhile, ui.post());
    waveOut.start();
  }  // waits for the making, lets the made device go
  // The late take-over must not reach the object that is gone (the address
  // sanitizer of the test build fails the test if it does).
  ui.runWhenPosted();
  EXPECT_TRUE(ui.posted.empty());
}

}  // namespace

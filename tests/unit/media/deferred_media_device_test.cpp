// The media device made in the background: nothing is made before it is
// asked for, what needs the device waits for it, and the engine's fields
// and completion report pass through as if it were the device itself.
#include "media/deferred_media_device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "fakes/fake_media_device.h"

namespace {

using media::DeferredMediaDevice;

// Makes FakeMediaDevices and remembers the last one and how often it was asked.
struct Maker {
  // Counted atomically because the factory may run on the background thread that start() uses
  // while the test thread reads the count.
  std::atomic<int> calls{0};
  // Non-owning: the DeferredMediaDevice owns the device through the returned unique_ptr, so this
  // pointer is only valid while that wrapper lives.
  FakeMediaDevice* made = nullptr;
  // Kept so a test can compare the making thread with its own thread's id.
  std::thread::id madeOn;

  // The returned factory captures this Maker by pointer, so the Maker must outlive the
  // DeferredMediaDevice built from it.
  DeferredMediaDevice::Factory factory() {
    return [this] {
      ++calls;
      madeOn = std::this_thread::get_id();
      auto device = std::make_unique<FakeMediaDevice>();
      made = device.get();
      return device;
    };
  }
};

// Queries and Close before any start or open answer defaults without calling the factory, which is
// why calls stays 0.
TEST(DeferredMediaDevice, AnswersNothingOpenWithoutMakingTheDevice) {
  Maker maker;
  DeferredMediaDevice device(maker.factory());
  EXPECT_EQ(device.DeviceMode(), media::ModeNotReady);
  EXPECT_EQ(device.DevicePosition(), 0);
  device.DeviceClose();
  EXPECT_FALSE(device.ready());
  EXPECT_EQ(maker.calls, 0);
}

// Three start() calls with an open between them still give a single factory call, and madeOn
// differs from the test thread's id.
TEST(DeferredMediaDevice, StartMakesTheDeviceOnceOnAnotherThread) {
  Maker maker;
  DeferredMediaDevice device(maker.factory());
  device.start();
  device.start();
  device.FileName = "a.mp3";
  device.DeviceOpen();
  device.start();
  EXPECT_EQ(maker.calls, 1);
  EXPECT_NE(maker.madeOn, std::this_thread::get_id());
  EXPECT_TRUE(device.ready());
}

// With no start(), DeviceOpen makes the device on demand, so maker.made is set right after it.
// FileName is read at each open ("a.mp3", then "b.wav"), and every call reaches the fake in the
// same order.
TEST(DeferredMediaDevice, PassesTheCallsAndFieldsToTheMadeDevice) {
  Maker maker;
  DeferredMediaDevice device(maker.factory());
  device.FileName = "a.mp3";
  device.DeviceOpen();  // no start(): the open makes the device itself
  ASSERT_NE(maker.made, nullptr);
  maker.made->length = 3000;
  device.DevicePlay();
  EXPECT_EQ(device.DeviceMode(), media::ModePlaying);
  device.DeviceSeek(1200);
  EXPECT_EQ(device.DevicePosition(), 1200);
  EXPECT_EQ(device.DeviceLength(), 3000);
  device.DevicePause();
  device.DeviceStop();
  device.FileName = "b.wav";
  device.DeviceOpen();
  device.DeviceClose();
  EXPECT_EQ(maker.made->commands(),
            (std::vector<std::string>{"Open a.mp3", "Play", "Seek 1200", "Pause", "Stop",
                                      "Open b.wav", "Close"}));
}

// OnNotify is read when the made device fires, not at making. The handler set after making is the
// one heard, and clearing it to nullptr silences the third report.
TEST(DeferredMediaDevice, TheReportReachesOnNotifyAsItIsWhenDelivered) {
  Maker maker;
  DeferredMediaDevice device(maker.factory());
  std::vector<std::string> heard;
  device.OnNotify = [&] { heard.push_back("first"); };  // set before the device is made
  device.FileName = "a.mp3";
  device.DeviceOpen();
  maker.made->fireNotify();
  device.OnNotify = [&] { heard.push_back("second"); };
  maker.made->fireNotify();
  device.OnNotify = nullptr;
  maker.made->fireNotify();
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));
}

// The factory blocks until releaser sets the promise, and releaser sets released before set_value.
// So released being true after DeviceOpen shows the open waited for the making to finish.
TEST(DeferredMediaDevice, AnOpenWaitsForADeviceStillBeingMade) {
  std::promise<void> release;
  std::atomic<bool> making{false}, released{false};
  FakeMediaDevice* made = nullptr;
  DeferredMediaDevice device([&] {
    making = true;
    release.get_future().wait();
    auto fake = std::make_unique<FakeMediaDevice>();
    made = fake.get();
    return fake;
  });
  device.start();
  std::thread releaser([&] {
    while (!making) std::this_thread::yield();
    released = true;
    release.set_value();
  });
  device.FileName = "a.mp3";
  device.DeviceOpen();
  EXPECT_TRUE(released);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->commands(), (std::vector<std::string>{"Open a.mp3"}));
  releaser.join();
}

// The factory throws whenever it is called, yet calls ends at 1: the failure is kept, and each
// later open or play throws the same message. OnUnavailable fires once across two opens and a
// play, and not for the DeviceMode query.
TEST(DeferredMediaDevice, ADeviceThatCannotBeMadeFailsWhatNeedsItAndSaysSoOnce) {
  std::atomic<int> calls{0};
  int told = 0;
  DeferredMediaDevice device([&]() -> std::unique_ptr<media::MediaDevice> {
    ++calls;
    throw media::EMCIDeviceError("GStreamer has no playbin");
  });
  device.OnUnavailable = [&told] { ++told; };
  device.start();
  EXPECT_EQ(device.DeviceMode(), media::ModeNotReady);
  EXPECT_EQ(told, 0) << "a query is no press";
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      device.DeviceOpen();
      ADD_FAILURE() << "the open did not fail";
    } catch (const media::EMCIDeviceError& error) {
      EXPECT_STREQ(error.what(), "GStreamer has no playbin");
    }
  }
  EXPECT_THROW(device.DevicePlay(), media::EMCIDeviceError);
  EXPECT_EQ(device.DeviceMode(), media::ModeNotReady);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(told, 1);
}

}  // namespace

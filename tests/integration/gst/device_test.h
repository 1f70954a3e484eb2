// A device on the test's own event queue, and what each completion report
// found when it was delivered.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <ostream>

#include "media/gst/gst_media_device.h"
#include "ui_queue.h"

using namespace std::chrono_literals;

struct Report {
  int32_t position;
  int32_t length;  // -1: DeviceLength threw, nothing was open
  media::Mode mode;
};

inline std::ostream& operator<<(std::ostream& out, const Report& r) {
  return out << "{position " << r.position << ", length " << r.length << ", mode " << r.mode << "}";
}

class DeviceTest : public ::testing::Test {
 protected:
  // Real time, no sound card and no window: sound and picture go to clocked
  // fakesinks unless a test asks for more.
  static media::GstMediaOptions quiet() {
    media::GstMediaOptions options;
    options.audioSink = "fakesink sync=true";
    options.openTimeout = 10s;  // a loaded machine under the sanitizers is slow to start
    return options;
  }

  void SetUp() override { device = make(quiet()); }

  std::unique_ptr<media::GstMediaDevice> make(media::GstMediaOptions options) {
    auto made = std::make_unique<media::GstMediaDevice>(ui.poster(), std::move(options));
    made->OnNotify = [this, d = made.get()] { reports.push_back(look(*d)); };
    return made;
  }

  static Report look(media::MediaDevice& d) {
    Report seen{d.DevicePosition(), -1, d.DeviceMode()};
    try {
      seen.length = d.DeviceLength();
    } catch (const media::EMCIDeviceError&) {
    }
    return seen;
  }

  void open(const std::string& path) {
    device->FileName = path;
    device->DeviceOpen();
  }

  ::testing::AssertionResult waitForReports(size_t count, std::chrono::milliseconds timeout = 5s) {
    if (ui.pumpUntil([&] { return reports.size() >= count; }, timeout))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << reports.size() << " of " << count << " reports; now "
           << (device ? look(*device) : Report{0, -1, media::ModeNotReady});
  }

  // Plays the open file and reads the position every `every`, as the timer
  // does, until `untilMs` of playing have gone: it never steps back, runs at
  // most 5 ms ahead of the steady clock and, once 300 ms have gone, at most
  // 150 ms behind it.
  void playKeepingPaceWithTheClock(std::chrono::milliseconds every, int64_t untilMs) {
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [start] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::chrono::steady_clock::now() - start)
          .count();
    };
    device->DevicePlay();
    int32_t previous = 0;
    while (elapsed() < untilMs) {
      ui.pumpFor(every);
      const int32_t position = device->DevicePosition();
      const int64_t now = elapsed();
      ASSERT_GE(position, previous) << "at " << now << " ms";
      ASSERT_LE(position, now + 5) << "ahead of the clock";
      if (now > 300) {
        ASSERT_GE(position, now - 150) << "behind the clock";
      }
      previous = position;
    }
  }

  UiQueue ui;
  std::vector<Report> reports;
  std::unique_ptr<media::GstMediaDevice> device;
};

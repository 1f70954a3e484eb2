// An engine wired to a form without a window, a scripted device and a
// scripted desktop.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "advplayer/orvane.h"
#include "fakes/fake_media_device.h"
#include "fakes/fake_platform.h"
#include "forms/form.h"

// Each test gets fresh widgets, fakes and engine. Members are built in declaration order, so the
// engine comes last, after the list, labels, device and platform it is given.
class EngineTest : public ::testing::Test {
 protected:
  // The list box's lines as shown, top to bottom.
  std::vector<std::string> lines() const {
    std::vector<std::string> shown;
    for (int i = 0; i < list.count(); ++i) shown.push_back(list.line(i));
    return shown;
  }
  std::vector<std::string> paths() const {
    std::vector<std::string> held;
    // Each entry is turned into a std::string, so tests can compare against plain string vectors.
    for (size_t i = 0; i < engine.Paths().size(); ++i) held.emplace_back(engine.Paths()[i]);
    return held;
  }

  forms::Form form{"head", {0, 0, 400, 300}};
  forms::ListBox list{form, "list", {10, 10, 200, 200}};
  forms::Label title{form, "namefile", {0, 0, 100, 12}, "", {}, forms::kWhite};
  forms::Label status{form, "status", {0, 20, 100, 12}, "", {}, forms::kWhite};
  FakeMediaDevice device;
  FakePlatform platform;
  Orvane engine{device, list, title, status, platform};
};

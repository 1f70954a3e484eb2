// The main window without a real desktop: a scripted device, desktop and
// volume device, and a folder of its own for the executable's cur.lst.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fakes/fake_media_device.h"
#include "fakes/fake_platform.h"
#include "fakes/fake_wave_out.h"
#include "forms/form_host.h"
#include "head/head_form.h"
#include "instr/instruction.h"

// Records what the form asks of its window.
struct RecordingHost : forms::FormHost {
  int minimized = 0;
  int closedCount = 0;
  bool movesWindows = false;  // the window system moves the window itself
  int systemMoves = 0;
  bool startSystemMove() override {
    systemMoves += movesWindows;
    return movesWindows;
  }
  void geometryChanged() override {}
  void controlChanged(forms::Control&) override {}
  void linesReset(forms::ListBox&) override {}
  void lineRemoved(forms::ListBox&, int) override {}
  void selectionChanged(forms::ListBox&) override {}
  void minimize() override { ++minimized; }
  void closed() override { ++closedCount; }
  void modalResultSet() override {}
};

class HeadTest : public ::testing::Test {
 public:
  using Button = forms::MouseButton;

  void SetUp() override {
    char pattern[] = "/tmp/orvane-head-XXXXXX";
    folder = mkdtemp(pattern);
    writeFile(folder + "/cur.lst", "");
    wave.devices = {FakeWaveOut::Device{}};
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // Builds the window and runs its creation, as the program's entry does.
  void create() {
    head = std::make_unique<THeadForm>(platform, device, wave, instruction, folder + "/orvane");
    head->setHost(&host);
    head->FormCreate();
  }
  Orvane& engine() { return *head->Engine; }

  static void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // Mouse input at a control's centre, or at an offset inside it, in the
  // window's client coordinates.
  void press(const forms::Control& c, Button b = Button::Left, int dx = -1, int dy = -1) {
    head->mouseDown(b, c.left() + (dx < 0 ? c.width() / 2 : dx),
                    c.top() + (dy < 0 ? c.height() / 2 : dy));
  }
  void release(const forms::Control& c, Button b = Button::Left, int dx = -1, int dy = -1) {
    head->mouseUp(b, c.left() + (dx < 0 ? c.width() / 2 : dx),
                  c.top() + (dy < 0 ? c.height() / 2 : dy));
  }
  void click(const forms::Control& c, Button b = Button::Left) {
    press(c, b);
    release(c, b);
  }

  std::string folder;
  FakeMediaDevice device;
  FakePlatform platform;
  FakeWaveOut wave;
  Tinstruction instruction{platform};
  RecordingHost host;
  std::unique_ptr<THeadForm> head;
};

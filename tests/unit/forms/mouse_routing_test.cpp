// The mouse rules every drag and click of the program rests on.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "forms/control.h"
#include "forms/dispatch.h"
#include "forms/double_click.h"
#include "forms/form.h"

namespace {

using forms::MouseButton;

const char* buttonName(MouseButton b) {
  return b == MouseButton::Left ? "L" : b == MouseButton::Right ? "R" : "M";
}

// Two overlapping zones under a form; every handler writes a line to a log.
struct Routing : ::testing::Test {
  forms::Form form{"form", {0, 0, 200, 100}};
  forms::Zone lower{form, "lower", {10, 10, 50, 50}};
  forms::Zone upper{form, "upper", {40, 40, 50, 50}};  // drawn later: on top
  std::vector<std::string> log;

  void SetUp() override {
    for (forms::Zone* zone : {&lower, &upper}) {
      std::string n = zone->name();
      zone->OnMouseDown = [this, n](MouseButton b, int x, int y) {
        log.push_back(n + " down " + buttonName(b) + " " + std::to_string(x) + "," +
                      std::to_string(y));
      };
      zone->OnMouseMove = [this, n](int x, int y) {
        log.push_back(n + " move " + std::to_string(x) + "," + std::to_string(y));
      };
      zone->OnMouseUp = [this, n](MouseButton b, int x, int y) {
        log.push_back(n + " up " + buttonName(b) + " " + std::to_string(x) + "," +
                      std::to_string(y));
      };
      zone->OnClick = [this, n] { log.push_back(n + " click"); };
    }
  }
};

using Log = std::vector<std::string>;

TEST_F(Routing, TopmostVisibleControlGetsThePressWithOffsetsFromItsCorner) {
  form.mouseDown(MouseButton::Right, 45, 45);
  upper.setVisible(false);
  form.mouseDown(MouseButton::Right, 45, 45);
  EXPECT_EQ(log, (Log{"upper down R 5,5", "lower down R 35,35"}));
  EXPECT_EQ(form.controlAt(5, 5), nullptr);
  EXPECT_EQ(form.controlAt(200, 50), nullptr) << "outside the client area";
}

TEST_F(Routing, LeftPressCapturesMovesAndReleaseWhereverThePointerGoes) {
  form.mouseDown(MouseButton::Left, 20, 20);
  form.mouseMove(150, 90);
  form.mouseMove(-30, 500);
  form.mouseUp(MouseButton::Left, -30, 500);
  EXPECT_EQ(log, (Log{"lower down L 10,10", "lower move 140,80", "lower move -40,490",
                      "lower up L -40,490"}));
  EXPECT_EQ(form.captured(), nullptr);
}

TEST_F(Routing, RightPressCapturesNothing) {
  form.mouseDown(MouseButton::Right, 20, 20);
  form.mouseMove(45, 45);
  form.mouseMove(150, 90);  // over no control
  form.mouseUp(MouseButton::Right, 45, 45);
  EXPECT_EQ(log, (Log{"lower down R 10,10", "upper move 5,5", "upper up R 5,5"}));
}

TEST_F(Routing, ClickNeedsLeftPressAndReleaseOverTheSameControl) {
  struct Case {
    MouseButton button;
    int releaseX, releaseY;
    bool clicked;
  } cases[] = {
      {MouseButton::Left, 25, 25, true},    // released where pressed
      {MouseButton::Left, 55, 55, true},    // over the zone on top, still inside the pressed one
      {MouseButton::Left, 150, 90, false},  // moved off and released elsewhere
      {MouseButton::Right, 25, 25, false},  // the right button never clicks
      {MouseButton::Middle, 25, 25, false},
  };
  for (const Case& c : cases) {
    log.clear();
    form.mouseDown(c.button, 20, 20);
    form.mouseUp(c.button, c.releaseX, c.releaseY);
    bool clicked = std::find(log.begin(), log.end(), "lower click") != log.end();
    EXPECT_EQ(clicked, c.clicked) << buttonName(c.button) << " released at " << c.releaseX;
  }
}

TEST_F(Routing, TheSecondPressOfADoubleClickClicksNothing) {
  int doubles = 0;
  lower.OnDblClick = [&] { ++doubles; };
  form.mouseDown(MouseButton::Left, 20, 20);
  form.mouseUp(MouseButton::Left, 20, 20);
  form.mouseDown(MouseButton::Left, 20, 20, /*doubleClick=*/true);
  form.mouseUp(MouseButton::Left, 20, 20);
  EXPECT_EQ(std::count(log.begin(), log.end(), "lower click"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "lower down L 10,10"), 2);
  EXPECT_EQ(doubles, 1);
}

TEST_F(Routing, CancelledCaptureDeliversALeftReleaseAtMinusOne) {
  form.mouseDown(MouseButton::Left, 20, 20);
  forms::cancelCaptures();
  form.mouseUp(MouseButton::Left, 20, 20);  // the real release, later: no capture, no click
  EXPECT_EQ(log, (Log{"lower down L 10,10", "lower up L -1,-1", "lower up L 10,10"}));
  forms::cancelCaptures();  // nothing captured: nothing delivered
  EXPECT_EQ(log.size(), 3u);
}

TEST_F(Routing, AReleaseHandlerMayDetachItself) {
  lower.OnMouseUp = [this](MouseButton, int, int) {
    lower.OnMouseUp = nullptr;
    lower.OnMouseMove = nullptr;
    log.push_back("detached");
  };
  form.mouseDown(MouseButton::Left, 20, 20);
  form.mouseUp(MouseButton::Left, 20, 20);
  form.mouseUp(MouseButton::Left, 20, 20);
  EXPECT_EQ(std::count(log.begin(), log.end(), "detached"), 1);
}

// What an error becomes in words is the dispatch point's own rule (dispatch_test.cpp); here,
// that every mouse handler runs through it, so the press's error is reported and the rest
// of the gesture still reaches its handlers.
TEST_F(Routing, AnErrorInAMouseHandlerIsReportedAndTheGestureGoesOn) {
  std::vector<std::string> reports;
  auto previous = forms::setErrorReport([&](const std::string& m) { reports.push_back(m); });
  lower.OnMouseDown = [](MouseButton, int, int) { throw std::runtime_error("No MCI device open"); };
  lower.OnClick = [] { throw std::runtime_error("List index out of bounds (3)"); };
  form.mouseDown(MouseButton::Left, 20, 20);
  form.mouseMove(150, 90);
  form.mouseUp(MouseButton::Left, 20, 20);
  forms::setErrorReport(previous);
  EXPECT_EQ(reports,
            (std::vector<std::string>{"No MCI device open", "List index out of bounds (3)"}));
  EXPECT_EQ(log, (Log{"lower move 140,80", "lower up L 10,10"})) << "the press still captured";
}

// A click from an assistive technology runs the click handler alone, through the
// dispatch point, and only where the mouse could click: a control shown inside the
// window, while no other control holds the capture.
TEST_F(Routing, AClickFromElsewhereRunsTheClickHandlerWhereTheMouseCouldClick) {
  std::vector<std::string> reports;
  auto previous = forms::setErrorReport([&](const std::string& m) { reports.push_back(m); });
  forms::Control* during = nullptr;
  lower.OnClick = [&] {
    during = form.clicking();
    throw std::runtime_error("Cannot open file");
  };
  EXPECT_TRUE(form.click(lower));
  EXPECT_EQ(during, &lower) << "the running click is known while it runs";
  EXPECT_EQ(form.clicking(), nullptr);
  EXPECT_EQ(reports, (std::vector<std::string>{"Cannot open file"}));
  EXPECT_TRUE(log.empty()) << "no press nor release reaches the control";

  form.mouseDown(MouseButton::Left, 45, 45);  // the upper zone holds the capture
  EXPECT_FALSE(form.click(lower));
  EXPECT_TRUE(form.click(upper)) << "the captured control itself may be clicked";
  form.mouseUp(MouseButton::Left, 150, 90);
  EXPECT_EQ(log, (Log{"upper down L 5,5", "upper click", "upper up L 110,50"}));

  forms::Zone below{form, "below", {10, 100, 50, 20}};  // under the window's bottom edge
  below.OnClick = [&] { log.push_back("below click"); };
  upper.setVisible(false);
  EXPECT_FALSE(form.click(below));
  EXPECT_FALSE(form.click(upper));
  form.setHeight(150);
  EXPECT_TRUE(form.click(below));
  forms::setErrorReport(previous);
  EXPECT_EQ(log.back(), "below click");
}

TEST(DoubleClickDetector, SecondNearbyPressInTimeIsDoubleAndTheThirdStartsOver) {
  forms::DoubleClickDetector d(400, 2);
  EXPECT_FALSE(d.press(MouseButton::Left, 10, 10, 1000));
  EXPECT_TRUE(d.press(MouseButton::Left, 12, 9, 1300));
  EXPECT_FALSE(d.press(MouseButton::Left, 12, 9, 1400)) << "a third press is single again";
  EXPECT_FALSE(d.press(MouseButton::Left, 12, 9, 1900)) << "too late";
  EXPECT_FALSE(d.press(MouseButton::Left, 16, 9, 2000)) << "too far";
  EXPECT_FALSE(d.press(MouseButton::Right, 16, 9, 2100)) << "another button";

  d.press(MouseButton::Left, 10, 10, 3000);
  d.doubleReported();  // the second press came as the window system's double-click
  EXPECT_FALSE(d.press(MouseButton::Left, 10, 10, 3200)) << "the third press is single";
}

}  // namespace

// The seek bar and the volume slider: the arithmetic and the drags.
#include "head/rounding.h"
#include "head/tick_schedule.h"
#include "head_fixture.h"

namespace {

using media::ModePlaying;

TEST(Rounding, HalvesGoToTheEvenNeighbourAfterExtendedPrecisionSteps) {
  EXPECT_EQ(rounding::roundEven(79.5L), 80);
  EXPECT_EQ(rounding::roundEven(80.5L), 80);
  EXPECT_EQ(rounding::roundEven(-0.5L), 0);
  // 15 / 168 rounds down in the extended format, so 84 of it falls short of 7.5.
  EXPECT_EQ(rounding::positionForTrackPress(15, 84), 7);
  static_assert(15.0 / 168 * 84 == 7.5, "in double precision a half, which would round to 8");
  // 90 / 159 rounds so that 15 of it comes out above 26.5 (double: exactly 26.5, down to 26).
  struct {
    int32_t position, length, knob;
  } ticks[] = {{0, 1000, 98}, {1000, 1000, 257}, {500, 1000, 178}, {3, 159, 101}, {15, 90, 125}};
  for (const auto& t : ticks) {
    EXPECT_EQ(rounding::knobLeftForPosition(t.position, t.length), t.knob) << t.position;
  }
  static_assert(15 / (90.0 / 159) == 26.5, "in double precision a half: 26, knob at 124");
  EXPECT_EQ(rounding::positionForKnob(1620, 97, 168, 259, 6), 1620) << "259 asks for the length";
  EXPECT_EQ(rounding::positionForKnob(1620, 97, 168, 98, 6), 10);
  // 15 / 162 × 135 is 12.5 exactly; the extended quotient lands above it.
  EXPECT_EQ(rounding::positionForKnob(15, 97, 168, 232, 6), 13);
  static_assert(15.0 / 162 * 135 == 12.5, "in double precision a half, which would round to 12");
  EXPECT_EQ(rounding::roundEven(1e30L), INT32_MAX) << "saturates";
}

// When the next tick has a pixel to show: the first later position whose
// knob place differs, by the timer's own rounding (halves to even).
TEST(TickSchedule, TheNextTickComesWhenTheSeekKnobHasItsNextPixel) {
  struct {
    int32_t length, position, shown;
    std::optional<int64_t> due;
  } cases[] = {
      {159000, 0, 98, 501},       // 0.5 rounds to 0: the place changes just past it
      {159000, 1500, 100, 1001},  // 1.5 is 2 already, and 2.5 is 2 still
      {159000, 2500, 100, 1},
      {159000, 3499, 101, 1},      // 3.5 goes up to 4
      {180000, 0, 98, 567},        // three minutes: a pixel every 1132 ms
      {180000, 90000, 178, 1133},  // 79.5 is 80, and 80.5 is 80 still
      {159000, 1500, 99, 0},       // shown elsewhere (a seek, Stop): at once
      {0, 500, 150, 0},            // no length yet: ask again at the next tick
      {1, INT32_MAX - 1, 98, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tick_schedule::untilSeekKnobMoves(c.position, c.length, c.shown), c.due)
        << c.length << " " << c.position;
  }
  // Against a walk, ms by ms, over lengths whose pixels are a few ms to many seconds wide.
  for (int32_t length : {7, 90, 159, 1000, 1620, 65537, 180000, 3600000}) {
    for (int32_t position = 0; position < length; position += length / 23 + 1) {
      int32_t shown = rounding::knobLeftForPosition(position, length);
      int32_t p = position + 1;
      while (rounding::knobLeftForPosition(p, length) == shown) ++p;
      EXPECT_EQ(tick_schedule::untilSeekKnobMoves(position, length, shown), p - position)
          << length << " " << position;
    }
  }
}

class Seek : public HeadTest {
 public:
  void SetUp() override {
    HeadTest::SetUp();
    writeFile(folder + "/cur.lst", "/a.mp3\n/b.mp3\n");
    create();
    engine().PlayIndex(0);
    device.length = 1620;
    device.position = 810;
    device.calls.clear();
  }
  void tick() { head->postimer.tick(); }
};

TEST_F(Seek, TheTickPlacesTheKnobOnlyWhilePlaying) {
  tick();
  EXPECT_EQ(head->positioner.left(), 178);
  device.position = 1620;
  engine().TogglePause();
  tick();
  EXPECT_EQ(head->positioner.left(), 178) << "paused: the knob stays";
  engine().TogglePause();
  device.length = 0;
  tick();
  EXPECT_EQ(head->positioner.left(), 178) << "a length of 0 leaves it too";
}

// The window sleeps between the knob's pixels, and wakes at once for a
// place the knob has yet to take or a volume it has yet to show.
TEST_F(Seek, TheTimerIsDueAtTheKnobsNextPixelOrAtOnceWhenItHasSomethingToShow) {
  tick();
  ASSERT_EQ(head->positioner.left(), 178);
  EXPECT_EQ(head->postimer.due(), 11) << "810 shows 79.5 as 80; 821 is the first past 80.5";
  device.position = 0;  // a jump back, not shown yet
  EXPECT_EQ(head->postimer.due(), 0);
  tick();
  EXPECT_EQ(head->positioner.left(), 98);
  EXPECT_EQ(head->postimer.due(), 6);
  press(head->vollab, Button::Left, 40);
  EXPECT_EQ(head->postimer.due(), 0) << "a written volume awaits its tick";
  tick();
  EXPECT_EQ(head->postimer.due(), 6);
  engine().TogglePause();
  EXPECT_EQ(head->postimer.due(), std::nullopt) << "paused: nothing moves";
}

// A device that fails while it plays (its sound server gone) shows as a stop
// does, to the window and to whoever watches it; the next Play plays again.
TEST_F(Seek, ABreakDownShowsAsAStopAndTheNextPlayOpensTheEntryAfresh) {
  tick();
  ASSERT_EQ(head->positioner.left(), 178);
  int changes = 0;
  auto watch = head->player().watch({[&] { ++changes; }, nullptr});
  device.breakDown();
  EXPECT_EQ(head->status.text(), "Stopped");
  EXPECT_EQ(head->namefile.text(), "Select file to play");
  EXPECT_EQ(head->positioner.left(), 99) << "at rest";
  EXPECT_EQ(device.position, 0);
  EXPECT_GE(changes, 1);
  EXPECT_EQ(head->postimer.due(), std::nullopt);

  device.calls.clear();
  head->PlayExecute();
  EXPECT_EQ(device.commands(), (std::vector<std::string>{"Close", "Open /a.mp3", "Play"}));
  EXPECT_EQ(head->status.text(), "Playing");
  device.fireNotify();  // the report of a play cut short: nothing failed this time
  EXPECT_EQ(head->status.text(), "Playing");
}

TEST_F(Seek, APressOnTheTrackJumpsAndKeepsPlaying) {
  press(head->pos, Button::Right, 0);
  EXPECT_EQ(device.commands(), (std::vector<std::string>{"Seek 0", "Play"}));
  device.calls.clear();
  press(head->pos, Button::Left, 84);
  release(head->pos, Button::Left, 84);
  EXPECT_EQ(device.commands(), (std::vector<std::string>{"Seek 810", "Play"}));
  engine().TogglePause();
  device.calls.clear();
  press(head->pos, Button::Left, 84);
  EXPECT_TRUE(device.commands().empty()) << "paused: a press does nothing";
}

TEST_F(Seek, AKnobClickedWithoutMovingSeeksToItsPlace) {
  head->positioner.setLeft(98);
  click(head->positioner);
  EXPECT_EQ(device.commands(), (std::vector<std::string>{"Seek 10", "Play"}));
  EXPECT_TRUE(head->postimer.enabled());
}

TEST_F(Seek, ADragStopsTheTimerAndTheFirstMoveAtTheLimitEndsIt) {
  head->positioner.setLeft(250);
  press(head->positioner, Button::Left, 2);
  EXPECT_FALSE(head->postimer.enabled());
  int y = head->positioner.top() + 5;
  for (int x = 250 + 2; x <= 290; ++x) head->mouseMove(x, y);  // slowly right, button held
  EXPECT_EQ(head->positioner.left(), 254) << "the move that reached 254 was the last";
  EXPECT_EQ(device.commands(), (std::vector<std::string>{"Seek 1570", "Play"}));
  EXPECT_TRUE(head->postimer.enabled());
  device.calls.clear();
  head->mouseUp(Button::Left, 290, y);
  EXPECT_TRUE(device.commands().empty()) << "the later release does nothing";
}

TEST_F(Seek, ABoxOpeningWhileTheKnobIsHeldEndsTheDragAsARelease) {
  head->positioner.setLeft(150);
  press(head->positioner, Button::Left, 3);
  head->mouseMove(150 + 3 + 20, head->positioner.top() + 5);
  platform.errorBox("anything modal");
  EXPECT_EQ(head->captured(), nullptr);
  EXPECT_EQ(device.commands(), (std::vector<std::string>{"Seek 730", "Play"}));  // 10 x (170 - 97)
  EXPECT_TRUE(head->postimer.enabled());
}

TEST_F(Seek, ARightButtonDragIsNotCapturedAndEndsOnlyWithAReleaseOnTheKnob) {
  head->positioner.setLeft(150);
  press(head->positioner, Button::Right, 3);
  EXPECT_FALSE(head->postimer.enabled());
  int y = head->positioner.top() + 5;
  head->mouseMove(150 + 3 + 2, y);  // over the knob: it follows
  EXPECT_EQ(head->positioner.left(), 152);
  head->mouseMove(240, y);  // off the knob: not seen by it
  head->mouseUp(Button::Right, 240, y);
  EXPECT_EQ(head->positioner.left(), 152);
  EXPECT_FALSE(head->postimer.enabled()) << "still dragging";
  click(head->positioner);
  EXPECT_TRUE(head->postimer.enabled());
  EXPECT_EQ(device.commands(), (std::vector<std::string>{"Seek 550", "Play"}));
}

TEST_F(Seek, AReleaseAfterTheNextEntryFailedToOpenOnlyEndsTheDrag) {
  device.failingFiles = {"/b.mp3"};
  press(head->positioner, Button::Left, 2);
  device.position = device.length;
  device.mode = media::ModeStopped;
  device.fireNotify();  // the entry ran out; the next one fails, its box ends the drag
  EXPECT_EQ(platform.errors().back(), "Ошибка открытия файла:");
  EXPECT_TRUE(head->postimer.enabled());
  EXPECT_EQ(device.commands().back(), "Open /b.mp3");
}

class Volume : public HeadTest {
 public:
  void SetUp() override {
    HeadTest::SetUp();
    create();
  }
  uint32_t written() const { return wave.writes.back(); }
  static uint32_t both(uint32_t level) { return (level << 8) | (level << 24); }
};

TEST_F(Volume, APressWritesTheLevelOnBothChannelsAndTheTickShowsIt) {
  wave.changeByAnotherProgram(0, 0x80008000);  // the knob off the track's ends
  ASSERT_EQ(head->vol.left(), 220);
  press(head->vollab, Button::Right, 0);
  EXPECT_EQ(written(), 0u) << "the left end silences";
  head->postimer.tick();
  EXPECT_EQ(head->vol.left(), 184);
  wave.changeByAnotherProgram(0, 0x80008000);
  press(head->vollab, Button::Left, 76);
  EXPECT_EQ(written(), both(253));
  EXPECT_EQ(head->vol.left(), 220) << "the knob moves only at the next tick";
  EXPECT_TRUE(head->postimer.running()) << "idle, but a written volume awaits its tick";
  head->postimer.tick();
  EXPECT_EQ(head->vol.left(), 254);
  EXPECT_FALSE(head->postimer.running()) << "shown: the idle window sleeps again";
}

TEST_F(Volume, ADragPastAnEndStopsThereAndWritesItsLevel) {
  head->vol.setLeft(250);
  press(head->vol, Button::Left, 1);
  int y = head->vol.top() + 4;
  head->mouseMove(251 + 10, y);  // one move carries the knob past the end
  head->mouseMove(251 + 11, y);  // the next stops it at 255 and ends the drag
  EXPECT_EQ(head->vol.left(), 255);
  EXPECT_EQ(written(), both(252));
  head->postimer.tick();
  EXPECT_EQ(head->vol.left(), 254);
  size_t writes = wave.writes.size();
  head->mouseUp(Button::Left, 262, y);
  EXPECT_EQ(wave.writes.size(), writes) << "the release after the end writes nothing";

  head->vol.setLeft(190);
  press(head->vol, Button::Left, 1);
  head->mouseMove(150, y);
  EXPECT_EQ(written(), 0u) << "a level below 0 is written as 0";
  head->mouseMove(150, y);
  EXPECT_EQ(head->vol.left(), 184);
  EXPECT_EQ(written(), 0u);
}

TEST_F(Volume, KnobOffsetsWhoseLevelReadsBackLowerShiftOnePixelLeft) {
  for (int offset = 0; offset <= 71; ++offset) {
    head->vol.setLeft(184 + offset);
    press(head->vol, Button::Left, 1);
    release(head->vol, Button::Left, 1);
    head->postimer.tick();
    bool shifts = offset == 33 || offset == 35 || offset == 38 || offset >= 40;
    EXPECT_EQ(head->vol.left(), 184 + offset - (shifts ? 1 : 0)) << "offset " << offset;
  }
}

// Told by the device, the knob follows at once, with no tick.
TEST_F(Volume, TheKnobShowsTheMeanOfUnequalChannelsAsSoonAsAnotherProgramChangesThem) {
  struct {
    uint32_t left, right;
    int knob;
  } cases[] = {{12345, 54321, 220}, {0, 65535, 219},     {1000, 3000, 186},
               {40000, 20000, 216}, {65535, 65535, 255}, {0, 0, 184}};
  for (const auto& c : cases) {
    wave.changeByAnotherProgram(0, c.left | c.right << 16);
    EXPECT_EQ(head->vol.left(), c.knob) << c.left << " " << c.right;
  }
  EXPECT_FALSE(head->postimer.running());
}

TEST_F(Volume, TheKnobStartsAtTheDevicesVolume) {
  wave.devices[0].volume = 0xFFFFFFFF;
  create();
  EXPECT_EQ(head->vol.left(), 255);
}

TEST_F(Volume, WithoutAVolumeDeviceNothingIsWrittenAndTheTickLeavesTheKnob) {
  wave.devices = {{0, 0}};
  create();
  ASSERT_EQ(head->VolumeDevice, -1);
  press(head->vollab, Button::Left, 40);
  release(head->vollab, Button::Left, 40);
  head->postimer.tick();
  EXPECT_TRUE(wave.writes.empty());
  EXPECT_EQ(head->vol.left(), 185);
  press(head->vol, Button::Left, 1);
  head->mouseMove(200, head->vol.top() + 4);
  EXPECT_EQ(head->vol.left(), 184 + 15) << "it can still be dragged";
}

TEST_F(Volume, AVanishedServerLeavesTheKnobWhereItIs) {
  head->postimer.tick();
  int before = head->vol.left();
  wave.devices[0].volume = 0xFFFFFFFF;
  wave.failing = true;
  head->postimer.tick();
  EXPECT_EQ(head->vol.left(), before);
}

TEST_F(Volume, TheTimerKeepsRunningDuringAVolumeDragButStopsForASeekDrag) {
  EXPECT_FALSE(head->postimer.running()) << "idle: nothing to move";
  press(head->vol, Button::Left, 1);
  EXPECT_TRUE(head->postimer.running()) << "a volume drag";
  head->mouseMove(head->vol.left() + 20, head->vol.top() + 4);
  head->mouseUp(Button::Left, head->vol.left() + 1, head->vol.top() + 4);
  head->postimer.tick();
  EXPECT_FALSE(head->postimer.running()) << "the drag is over and its last level shown";

  device.mode = ModePlaying;
  device.length = 1620;
  EXPECT_TRUE(head->postimer.running()) << "a file plays";
  head->positioner.setLeft(150);
  press(head->positioner, Button::Left, 2);
  EXPECT_FALSE(head->postimer.enabled());
  EXPECT_FALSE(head->postimer.running());
  const int knob = head->vol.left();
  wave.changeByAnotherProgram(0, 0xFFFFFFFF);
  head->postimer.tick();  // a stopped timer's tick does nothing
  EXPECT_EQ(head->vol.left(), knob) << "neither knob moves while the seek knob is held";
  head->mouseUp(Button::Left, 152, head->positioner.top() + 4);
  EXPECT_TRUE(head->postimer.running());
  head->postimer.tick();
  EXPECT_EQ(head->vol.left(), 255) << "the first tick after the drag shows the change";
}

}  // namespace

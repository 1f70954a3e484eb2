// What an assistive technology is told of the main window's controls, and
// that what it does runs the window's own rules: a press is the zone's click,
// a slider's value is set by the nearest press on its track.
#include <map>
#include <set>
#include <sstream>

#include "head_fixture.h"

namespace {

using forms::AccessibleRole;
using Role = AccessibleRole;

struct Spoken {
  Role role;
  std::string name;  // a label's is its text
};

// Written out here, apart from the window's own description, so a slip in
// either shows.
const std::map<std::string, Spoken> kSpoken = {
    {"playbut", {Role::Button, "Play"}},     {"pausebut", {Role::Button, "Pause"}},
    {"stopbut", {Role::Button, "Stop"}},     {"nextlab", {Role::Button, "Next"}},
    {"prevlab", {Role::Button, "Previous"}}, {"repeatbut", {Role::Button, "Repeat"}},
    {"plsh", {Role::Button, "Play List"}},   {"addbut", {Role::Button, "Add"}},
    {"delbut", {Role::Button, "Del"}},       {"savebut", {Role::Button, "Save"}},
    {"loadbut", {Role::Button, "Load"}},     {"newbut", {Role::Button, "New"}},
    {"minbut", {Role::Button, "Minimise"}},  {"exitbut", {Role::Button, "Close"}},
    {"menu", {Role::MenuButton, "Orvane"}},  {"optionsmnu", {Role::MenuButton, "Options"}},
    {"abomnu", {Role::MenuButton, "About"}}, {"namefile", {Role::Label, ""}},
    {"status", {Role::Label, ""}},           {"repeatim", {Role::Status, "Repeat One"}},
    {"pos", {Role::Slider, "Positioner"}},   {"vollab", {Role::Slider, "Volume"}},
    {"list", {Role::List, "Playlist"}},
};

// Left out on purpose: the pictures, the knobs (their sliders speak for
// them) and the grip, which moves the window and does nothing else.
const std::set<std::string> kLeftOut = {"fon", "Image2", "positioner", "vol", "moove"};

TEST(Accessibility, EveryControlOfTheWindowIsDescribedOrLeftOutOnPurpose) {
  FakeMediaDevice device;
  FakePlatform platform;
  FakeWaveOut wave;
  Tinstruction instruction{platform};
  THeadForm head(platform, device, wave, instruction, "/nowhere/orvane");
  for (const forms::Control* control : head.controls()) {
    const forms::Accessible& told = control->accessible;
    auto spoken = kSpoken.find(control->name());
    if (spoken == kSpoken.end()) {
      EXPECT_TRUE(kLeftOut.count(control->name())) << control->name() << " has no description";
      EXPECT_EQ(told.role, Role::None) << control->name();
      continue;
    }
    EXPECT_EQ(told.role, spoken->second.role) << control->name();
    EXPECT_EQ(told.name, spoken->second.name) << control->name();
    EXPECT_EQ(told.role == Role::Slider, told.value && told.setValue) << control->name();
  }
  std::multiset<std::string> read;
  for (const forms::Control* control : head.readingOrder) read.insert(control->name());
  std::multiset<std::string> described;
  for (const auto& [name, spoken] : kSpoken) described.insert(name);
  EXPECT_EQ(read, described) << "the reading order holds every described control once";
  EXPECT_EQ(head.pos.accessible.knob, &head.positioner);
  EXPECT_EQ(head.vollab.accessible.knob, &head.vol);

  EXPECT_EQ(instruction.accessibleName, "Instruction");
  EXPECT_EQ(instruction.closebut.accessible.name, "Close");
  EXPECT_EQ(instruction.helpbut.accessible.name, "Help");
  EXPECT_EQ(instruction.Image1.accessible.role, Role::None);
}

// One window with two entries, its desktop, device and volume: the fixture's
// world, made by hand, so that a test can hold two side by side.
struct World : HeadTest {
  World() {
    SetUp();
    writeFile(folder + "/cur.lst", "/music/one.wav\n/music/two.wav\n");
    create();
    device.length = 10000;
  }
  ~World() override { TearDown(); }
  void TestBody() override {}

  forms::Control& control(const std::string& name) { return *head->find(name); }

  // Everything a click can change that a person or the desktop would notice.
  std::string seen() const {
    std::ostringstream out;
    for (const std::string& call : device.calls) out << call << ";";
    out << "|boxes " << platform.boxes.size() << " open " << platform.openShown.size() << " save "
        << platform.saveShown.size() << " forms " << platform.modalForms.size();
    for (const auto& popup : platform.popups) out << " popup " << popup.menu << popup.x;
    out << "|height " << head->height() << " min " << host.minimized << " closed "
        << host.closedCount << "|" << head->namefile.text() << "|" << head->status.text()
        << "|mark " << head->repeatim.visible() << "|lines " << head->list.count() << " sel "
        << head->list.itemIndex() << "|marks";
    for (const auto& action : head->ActionList1.actions()) out << action->checked();
    return out.str();
  }
};

// Each button pressed through the tree leaves the window, the device and the
// desktop exactly as a mouse click on its zone does: the panel's buttons with
// the panel shown, and each one twice, so that the second press meets the
// state the first one left (playing, paused, the panel shown, a mark set).
TEST(Accessibility, APressRunsWhatAMouseClickOnTheZoneRuns) {
  for (const auto& [name, spoken] : kSpoken) {
    if (spoken.role != Role::Button && spoken.role != Role::MenuButton) continue;
    World byMouse, byPress;
    const bool inPanel = byMouse.control(name).top() >= THeadForm::kCollapsedHeight;
    for (World* world : {&byMouse, &byPress}) {
      if (inPanel) world->click(world->head->plsh);
      world->head->list.setItemIndex(1);
    }
    for (int time = 0; time < 2; ++time) {
      byMouse.click(byMouse.control(name));
      EXPECT_TRUE(byPress.head->click(byPress.control(name))) << name;
      EXPECT_EQ(byPress.seen(), byMouse.seen()) << name << ", press " << time + 1;
    }
  }
}

TEST(Accessibility, PanelButtonsCannotBePressedWhileThePanelIsHidden) {
  World world;
  const std::string before = world.seen();
  EXPECT_FALSE(world.head->click(world.head->newbut));
  EXPECT_EQ(world.seen(), before);
  EXPECT_EQ(world.head->list.count(), 2);
}

class Sliders : public HeadTest {
 public:
  void SetUp() override {
    HeadTest::SetUp();
    writeFile(folder + "/cur.lst", "/music/one.wav\n");
    create();
  }
  forms::SliderValue value(forms::Control& slider) { return slider.accessible.value(); }
};

// In seconds of the open entry; a set is the press on the track nearest the
// value (168 places over the length), so it seeks where that press seeks.
TEST_F(Sliders, TheSeekBarReadsSecondsAndSeeksAsTheNearestPressOnTheTrack) {
  EXPECT_EQ(value(head->pos).maximum, 0) << "nothing open";
  head->pos.accessible.setValue(3);
  EXPECT_TRUE(device.commands().empty());

  head->PlayExecute();
  device.length = 16800;
  device.position = 8400;
  forms::SliderValue now = value(head->pos);
  EXPECT_DOUBLE_EQ(now.minimum, 0);
  EXPECT_DOUBLE_EQ(now.maximum, 16.8);
  EXPECT_DOUBLE_EQ(now.current, 8.4);
  EXPECT_DOUBLE_EQ(now.step, 0.1);

  const struct {
    double seconds;
    std::string seek;
  } kSets[] = {
      {4.2, "Seek 4200"},    // press 42
      {4.249, "Seek 4200"},  // still nearest 42
      {4.251, "Seek 4300"},  // nearest 43
      {-2, "Seek 0"},        // the track's left end
      {99, "Seek 16700"},    // its last pixel, 167
  };
  for (const auto& set : kSets) {
    device.calls.clear();
    head->pos.accessible.setValue(set.seconds);
    EXPECT_EQ(device.commands(), (std::vector<std::string>{set.seek, "Play"})) << set.seconds;
  }

  head->PauseExecute();
  device.calls.clear();
  head->pos.accessible.setValue(2);
  EXPECT_TRUE(device.commands().empty()) << "paused: a press on the track does nothing";
}

// Levels 0..255 as the knob shows them; a set writes what the nearest press
// on the track writes (a press reaches 253 at most).
TEST_F(Sliders, TheVolumeReadsTheShownLevelAndWritesAsTheNearestPressOnTheTrack) {
  wave.changeByAnotherProgram(0, (100u << 8) | (100u << 24));
  forms::SliderValue now = value(head->vollab);
  EXPECT_EQ(now.minimum, 0);
  EXPECT_EQ(now.maximum, 255);
  EXPECT_EQ(now.current, 100);

  const struct {
    double level;
    uint32_t written;
  } kSets[] = {{0, 0}, {128, 126}, {129, 130}, {253, 253}, {255, 253}, {-40, 0}, {1000, 253}};
  for (const auto& set : kSets) {
    head->vollab.accessible.setValue(set.level);
    ASSERT_FALSE(wave.writes.empty());
    const uint32_t channel = set.written << 8;
    EXPECT_EQ(wave.writes.back(), channel | (channel << 16)) << set.level;
  }
}

}  // namespace

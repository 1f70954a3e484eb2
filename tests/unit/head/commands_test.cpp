// Every zone runs its command; the toggles, menus and their marks.
#include <functional>

#include "head_fixture.h"

namespace {

using media::ModePlaying;
using media::ModeStopped;

// Each test starts with the window already created and a three-entry playlist, /a.mp3, /b.mp3 and
// /c.mp3, read from the folder's cur.lst.
class Commands : public HeadTest {
 public:
  void SetUp() override {
    HeadTest::SetUp();
    // This overwrites the empty cur.lst left by HeadTest::SetUp, and it has to happen before
    // create(), which is where the window reads it.
    writeFile(folder + "/cur.lst", "/a.mp3\n/b.mp3\n/c.mp3\n");
    create();
  }
  // The panel is opened only when the window is at its collapsed height, so a panel that is
  // already open is left as it is.
  void expand() {
    if (head->height() == THeadForm::kCollapsedHeight) head->showlistExecute();
  }
  // Runs a menu item as the desktop would: the menu opens, the item is chosen.
  void choose(forms::Control& zone, const std::string& item, Button button = Button::Left) {
    // The answer is queued before the click, so the fake platform answers the popup that the click
    // opens with this item and this button.
    platform.popupChoices.push_back({item, button});
    click(zone);
  }
};

// One row of the parameterised zone test: the name of the control to click, a setup run before the
// click, and the assertions run after it.
struct ZoneCase {
  const char* zone;
  // This may be null, and RunsItsCommand then clicks with no setup.
  std::function<void(Commands&)> arrange;
  std::function<void(Commands&)> check;
};

// It is declared here so the rows below can name it, and it is defined after the suite.
void playing(Commands& t);

// The prevlab and nextlab rows read commands()[1], the second command sent after playing() cleared
// the calls, and expect the neighbours of b.mp3 at index 1. The editing rows expand the panel
// first and queue no dialog answer, so Add, Save and Load show only their dialog's title.
const ZoneCase kZones[] = {
    {"playbut", [](Commands& t) { t.engine().ClearPlaylist(); },
     [](Commands& t) { EXPECT_EQ(t.platform.errors().back(), "No files in playlist"); }},
    {"pausebut", playing,
     [](Commands& t) { EXPECT_EQ(t.device.commands(), std::vector<std::string>{"Pause"}); }},
    {"stopbut", playing,
     [](Commands& t) {
       // Stop is followed by a seek back to the start.
       EXPECT_EQ(t.device.commands(), (std::vector<std::string>{"Stop", "Seek 0"}));
       // 99 is also the left the knob returns to in StopWhilePausedOnlySendsTheKnobHome.
       EXPECT_EQ(t.head->positioner.left(), 99);
     }},
    {"prevlab", playing, [](Commands& t) { EXPECT_EQ(t.device.commands()[1], "Open /a.mp3"); }},
    {"nextlab", playing, [](Commands& t) { EXPECT_EQ(t.device.commands()[1], "Open /c.mp3"); }},
    {"repeatbut", nullptr,
     [](Commands& t) {
       EXPECT_TRUE(t.head->repeatone.checked());
       EXPECT_TRUE(t.engine().RepeatOne);
       EXPECT_TRUE(t.head->repeatim.visible());
     }},
    {"plsh", nullptr,
     [](Commands& t) {
       EXPECT_EQ(t.head->height(), THeadForm::kExpandedHeight);
       EXPECT_TRUE(t.head->showlist.checked());
     }},
    {"addbut", [](Commands& t) { t.expand(); },
     [](Commands& t) {
       EXPECT_EQ(t.platform.openShown.back().title, "Добавить файлы в плейлист");
     }},
    {"delbut",
     [](Commands& t) {
       t.expand();
       t.head->list.setItemIndex(0);
     },
     [](Commands& t) { EXPECT_EQ(t.engine().Paths().size(), 2u); }},
    {"savebut", [](Commands& t) { t.expand(); },
     [](Commands& t) {
       EXPECT_EQ(t.platform.saveShown.back().title, "Сохранение файла программы");
     }},
    {"loadbut", [](Commands& t) { t.expand(); },
     [](Commands& t) { EXPECT_EQ(t.platform.openShown.back().title, "Открытие файла плейлиста"); }},
    {"newbut", [](Commands& t) { t.expand(); },
     [](Commands& t) { EXPECT_TRUE(t.engine().Paths().empty()); }},
    {"menu", nullptr, [](Commands& t) { EXPECT_EQ(t.platform.popups.back().menu, "popmnu"); }},
    {"optionsmnu", nullptr,
     [](Commands& t) { EXPECT_EQ(t.platform.popups.back().menu, "optmnu"); }},
    {"abomnu", nullptr, [](Commands& t) { EXPECT_EQ(t.platform.popups.back().menu, "aboutmnu"); }},
    {"minbut", nullptr, [](Commands& t) { EXPECT_EQ(t.host.minimized, 1); }},
    {"exitbut", nullptr, [](Commands& t) { EXPECT_EQ(t.host.closedCount, 1); }},
};

// Each ZoneCase row becomes a test of its own, with a fresh fixture.
class EveryZone : public Commands, public ::testing::WithParamInterface<ZoneCase> {};

TEST_P(EveryZone, RunsItsCommand) {
  const ZoneCase& c = GetParam();
  if (c.arrange) c.arrange(*this);
  // The zone is looked up by its name, so a row whose name no control carries stops at the
  // assertion below instead of clicking a null control.
  forms::Control* zone = head->find(c.zone);
  ASSERT_NE(zone, nullptr);
  click(*zone);
  c.check(*this);
}

// Each instantiation is named after its zone, for example Zones/EveryZone.RunsItsCommand/playbut,
// so zone names must be unique and valid in a test name.
INSTANTIATE_TEST_SUITE_P(Zones, EveryZone, ::testing::ValuesIn(kZones),
                         [](const auto& testCase) { return std::string(testCase.param.zone); });

// This starts entry 1, b.mp3, then drops the device calls that caused, so a check sees only what
// the zone's click sent.
void playing(Commands& t) {
  t.engine().PlayIndex(1);
  t.device.calls.clear();
}

// With the window at (100, 50), each menu pops up at the window's top plus 2, which is y 52, and
// at the window's left plus that menu's offset of 3, 114 or 194.
TEST_F(Commands, MenusOpenTwoPixelsBelowTheTopAtTheirOffsets) {
  head->setLeft(100);
  head->setTop(50);
  click(head->menu);
  click(head->optionsmnu);
  click(head->abomnu);
  ASSERT_EQ(platform.popups.size(), 3u);
  EXPECT_EQ(platform.popups[0].x, 103);
  EXPECT_EQ(platform.popups[1].x, 214);
  EXPECT_EQ(platform.popups[2].x, 294);
  for (const auto& p : platform.popups) EXPECT_EQ(p.y, 52);
  EXPECT_FALSE(head->aboutmnu.showIcons);
}

// The head menu chooses with the left button only, the others with the left
// or the right one; a middle-button release chooses nothing anywhere.
TEST_F(Commands, WhichButtonsChooseInEachMenu) {
  // Each row gives the zone that opens a menu, the item queued for it, the button that releases
  // it, and whether that item should run.
  struct {
    forms::Control& zone;
    const char* item;
    Button button;
    bool chooses;
  } cases[] = {
      {head->menu, "newpl", Button::Middle, false},
      {head->menu, "newpl", Button::Right, false},
      {head->optionsmnu, "Rep", Button::Middle, false},
      {head->abomnu, "Abbut", Button::Middle, false},
      {head->optionsmnu, "Rep", Button::Right, true},
      {head->abomnu, "Abbut", Button::Right, true},
      {head->menu, "newpl", Button::Left, true},
  };
  for (const auto& c : cases) {
    // Three effects are recorded before each choice, and the item counts as chosen if any of them
    // changed: New Playlist empties the paths, Rep flips repeatone, and Abbut shows a message.
    const size_t paths = engine().Paths().size();
    const bool repeatOne = head->repeatone.checked();
    const size_t messages = platform.messages().size();
    choose(c.zone, c.item, c.button);
    const bool chose = engine().Paths().size() != paths || head->repeatone.checked() != repeatOne ||
                       platform.messages().size() != messages;
    EXPECT_EQ(chose, c.chooses) << c.item << " with button " << static_cast<int>(c.button);
  }
  // The left-button New Playlist row comes last, so every refusal before it was tested against the
  // full three-entry list.
  EXPECT_TRUE(engine().Paths().empty()) << "the left button's New Playlist ran";
}

TEST_F(Commands, MenusShowTheirItemsWithTheLastSeparatorHidden) {
  // Builds a string such as "Instruction|-|About|": each shown item's text, or "-" for a
  // separator, each followed by "|".
  auto shown = [](const forms::PopupMenu& menu) {
    std::string names;
    for (const forms::MenuItem* item : menu.shownItems()) {
      names += (item->separator ? std::string("-") : item->text()) + "|";
    }
    return names;
  };
  EXPECT_EQ(shown(head->popmnu),
            "Playlist|-|Add|Delete|-|Load Playlist|Save Playlist|New Playlist|-|Exit|");
  EXPECT_EQ(shown(head->optmnu),
            "Play|Pause|Stop|-|Next|Previous|-|Repeat One|Repeat All|Shuffle|Song Numbers|");
  EXPECT_EQ(shown(head->aboutmnu), "Instruction|-|About|");
}

// The menu item and the zone act on one repeat-one state: the mark, the star and the engine flag
// are set together and cleared together.
TEST_F(Commands, RepeatOneFromTheMenuShowsTheStarAndTheZoneHidesIt) {
  choose(head->optionsmnu, "Rep");
  EXPECT_TRUE(head->repeatim.visible());
  EXPECT_TRUE(head->repeatone.checked());
  click(head->repeatbut);
  EXPECT_FALSE(head->repeatim.visible());
  EXPECT_FALSE(head->repeatone.checked());
  EXPECT_FALSE(engine().RepeatOne);
}

TEST_F(Commands, ShuffleAndPlaylistShareAGroupButOnlyTheMarksFollow) {
  choose(head->optionsmnu, "Shuffle1");
  EXPECT_TRUE(engine().Shuffle);
  // Shuffle shares a group with the playlist item, but choosing it must not resize the window.
  EXPECT_EQ(head->height(), THeadForm::kCollapsedHeight) << "no expand or collapse";

  click(head->plsh);  // shows the playlist: the Shuffle mark goes, shuffle stays on
  EXPECT_EQ(head->height(), THeadForm::kExpandedHeight);
  EXPECT_FALSE(head->Rand.checked());
  EXPECT_TRUE(engine().Shuffle);

  choose(head->optionsmnu, "Shuffle1");  // sets the mark again: still on
  EXPECT_TRUE(head->Rand.checked());
  EXPECT_TRUE(engine().Shuffle);
  EXPECT_FALSE(head->showlist.checked());

  click(head->plsh);  // mark set again, Shuffle's cleared, and the panel collapses
  EXPECT_TRUE(head->showlist.checked());
  EXPECT_FALSE(head->Rand.checked());
  EXPECT_EQ(head->height(), THeadForm::kCollapsedHeight) << "checked while hidden";

  // The first of these choices only sets the mark again, as before; the second clears it and turns
  // shuffle off.
  choose(head->optionsmnu, "Shuffle1");
  choose(head->optionsmnu, "Shuffle1");
  EXPECT_FALSE(engine().Shuffle);
}

TEST_F(Commands, SongNumbersOffFromTheMenuRedrawsWithoutNumbers) {
  head->list.setItemIndex(1);
  choose(head->optionsmnu, "N8");
  EXPECT_FALSE(head->numberslist.checked());
  EXPECT_EQ(head->list.line(1), "b.mp3");
  EXPECT_EQ(head->list.itemIndex(), 1);
}

TEST_F(Commands, StopWhilePausedOnlySendsTheKnobHome) {
  engine().PlayIndex(0);
  engine().TogglePause();
  // The knob is moved away from 99 first, so its return home is visible.
  head->positioner.setLeft(180);
  device.calls.clear();
  choose(head->optionsmnu, "St");
  EXPECT_EQ(head->positioner.left(), 99);
  EXPECT_TRUE(device.commands().empty());
  EXPECT_EQ(head->status.text(), "Paused");
}

TEST_F(Commands, ADoubleClickOnAZoneRunsItOnce) {
  engine().PlayIndex(0);
  device.calls.clear();
  click(head->nextlab);
  press(head->nextlab, Button::Left);  // the second press of a double-click
  // The trailing true marks this press as the second one of a double-click. One step from entry 0
  // reaches entry 1, while a second run of the command would reach entry 2.
  head->mouseDown(Button::Left, head->nextlab.left() + 2, head->nextlab.top() + 2, true);
  release(head->nextlab);
  EXPECT_EQ(engine().CurrentIndex, 1);
}

TEST_F(Commands, PressOnAZoneAndReleaseElsewhereRunsNothing) {
  // Pressing on plsh and releasing over another point must not toggle the panel.
  press(head->plsh);
  head->mouseMove(300, 60);
  head->mouseUp(Button::Left, 300, 60);
  EXPECT_EQ(head->height(), THeadForm::kCollapsedHeight);
  click(head->plsh, Button::Right);
  EXPECT_EQ(head->height(), THeadForm::kCollapsedHeight) << "the right button clicks nothing";
}

TEST_F(Commands, TheGripMovesTheWindowByThePointersTravelWithTheLeftButtonOnly) {
  // The pointer travels (30,20), then (5,-8). The grip moves with the window,
  // so each move is seen from the grip's new place on screen.
  int grabX = head->moove.left() + 10, grabY = head->moove.top() + 5;
  head->mouseDown(Button::Left, grabX, grabY);
  head->mouseMove(grabX + 30, grabY + 20);
  head->mouseMove(grabX + 5, grabY - 8);
  head->mouseUp(Button::Left, grabX, grabY);
  // The travel adds up to 30 + 5 = 35 across and 20 − 8 = 12 down, measured from the window's
  // starting place of 444 by 5.
  EXPECT_EQ(head->left(), 444 + 35);
  EXPECT_EQ(head->top(), 5 + 12);

  press(head->moove, Button::Right, 10, 5);
  head->mouseMove(head->moove.left() + 30, head->moove.top() + 30);
  head->mouseUp(Button::Right, head->moove.left() + 30, head->moove.top() + 30);
  EXPECT_EQ(head->left(), 444 + 35) << "a right-button drag moves nothing";

  click(head->moove);
  EXPECT_EQ(head->left(), 444 + 35) << "a click leaves the window where it was";
}

// Where the window system moves windows itself (Wayland), the grip's left
// press hands the drag to it: the form's place, which the program cannot
// see change, stays, so points inside the window keep meeting their zones.
TEST_F(Commands, WhereTheWindowSystemMovesWindowsTheGripHandsItTheDragAndThePlaceStays) {
  // From here startSystemMove returns true and counts each hand-off.
  host.movesWindows = true;
  int grabX = head->moove.left() + 10, grabY = head->moove.top() + 5;
  // Three full left drags are made, and each must hand the drag off exactly once.
  for (int drag = 0; drag < 3; ++drag) {
    head->mouseDown(Button::Left, grabX, grabY);
    head->mouseMove(grabX + 30, grabY + 20);
    head->mouseUp(Button::Left, grabX + 30, grabY + 20);
  }
  EXPECT_EQ(host.systemMoves, 3);
  EXPECT_EQ(std::make_pair(head->left(), head->top()), std::make_pair(444, 5));

  press(head->moove, Button::Right, 10, 5);
  head->mouseMove(grabX + 30, grabY + 20);
  head->mouseUp(Button::Right, grabX + 30, grabY + 20);
  EXPECT_EQ(host.systemMoves, 3) << "a right press hands the window system no drag";
  EXPECT_EQ(head->left(), 444);

  // The form still finds playbut at its unchanged place, so the click reaches it.
  click(head->playbut);
  EXPECT_EQ(device.commands().back(), "Play") << "Play answers after the drags";
}

TEST_F(Commands, TheListsDoubleClickPlaysTheSelectedLine) {
  head->list.setItemIndex(2);
  head->list.OnDblClick();
  EXPECT_EQ(device.commands().back(), "Play");
  EXPECT_EQ(device.FileName, "/c.mp3");
}

TEST_F(Commands, TheInstructionItemShowsTheWindowModallyAndItsCloseZoneEndsIt) {
  // This runs while the instruction window is modal and clicks inside its close zone, which ends
  // the modal run.
  platform.whileModal = [this] {
    forms::Control& close = instruction.closebut;
    instruction.mouseDown(Button::Left, close.left() + 5, close.top() + 5);
    instruction.mouseUp(Button::Left, close.left() + 5, close.top() + 5);
  };
  choose(head->abomnu, "instbut");
  EXPECT_EQ(platform.modalForms, std::vector<std::string>{"instruction"});
  // The close zone ends the window with result 1.
  EXPECT_EQ(instruction.modalResult(), 1);
  EXPECT_EQ(instruction.bounds(), (forms::Rect{213, 97, 571, 287}));
  platform.whileModal = nullptr;
  // Without an aboutText supplier, the message is the bare program name.
  choose(head->abomnu, "Abbut");
  EXPECT_EQ(platform.messages().back(), "Orvane");
  // The text is asked for each time: the libraries' versions are known only
  // once they are loaded.
  head->aboutText = [] { return std::string("Orvane 9.9"); };
  choose(head->abomnu, "Abbut");
  EXPECT_EQ(platform.messages().back(), "Orvane 9.9");
}

}  // namespace

// The playlist, its list box lines and the engine's life.
#include <functional>
#include <optional>
#include <utility>

#include "engine_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// One path with the list box line it should give with numbering off and on.
struct LineCase {
  std::string path;
  std::string plain;     // numbering off
  std::string numbered;  // numbering on, as the first entry
};

// Only "/" separates the name; a backslash or colon stays in it, a trailing slash leaves an empty
// name, and bytes that are not valid UTF-8 pass through unchanged.
TEST_F(EngineTest, LineShowsTheFileNamePartAfterTheLastSlash) {
  const LineCase cases[] = {
      {"/music/Artist/song.mp3", "song.mp3", "1. song.mp3"},
      {"song.mp3", "song.mp3", "1. song.mp3"},
      {"/music/", "", "1. "},
      {"", "", "1. "},
      {"/", "", "1. "},
      {"C:\\Music\\song.mp3", "C:\\Music\\song.mp3", "1. C:\\Music\\song.mp3"},
      {"/music/a\\b:c.mp3", "a\\b:c.mp3", "1. a\\b:c.mp3"},
      {"/x/ \xff\xfe .wav", " \xff\xfe .wav", "1.  \xff\xfe .wav"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.path);
    // Cleared each time so the entry is the first and is numbered "1.".
    engine.ClearPlaylist();
    engine.AddFiles(std::vector<std::string>{c.path});
    EXPECT_EQ(lines(), Lines{c.numbered});
    engine.SetShowNumbers(false);
    EXPECT_EQ(lines(), Lines{c.plain});
    // Numbering is turned back on so the next case starts from the numbered default.
    engine.SetShowNumbers(true);
  }
}

// At 10 and 11 the numbers grow to two digits with no padding on the earlier ones.
TEST_F(EngineTest, NumbersRunFromOneWithoutPadding) {
  std::vector<std::string> files;
  for (int i = 1; i <= 11; ++i) files.push_back("/m/f" + std::to_string(i));
  engine.AddFiles(files);
  ASSERT_EQ(list.count(), 11);
  EXPECT_EQ(list.line(0), "1. f1");
  EXPECT_EQ(list.line(8), "9. f9");
  EXPECT_EQ(list.line(9), "10. f10");
  EXPECT_EQ(list.line(10), "11. f11");
}

// Adding keeps the selected index at 2, and an empty add changes nothing.
TEST_F(EngineTest, AddFilesAppendsInOrderKeepsDuplicatesAndTheSelection) {
  engine.AddFiles(std::vector<std::string>{"/m/a", "/m/b", "/m/c"});
  list.setItemIndex(2);
  engine.AddFiles(std::vector<std::string>{"/m/a", "/n/a"});
  engine.AddFiles(std::vector<std::string>{});
  EXPECT_EQ(paths(), (Lines{"/m/a", "/m/b", "/m/c", "/m/a", "/n/a"}));
  EXPECT_EQ(lines(), (Lines{"1. a", "2. b", "3. c", "4. a", "5. a"}));
  EXPECT_EQ(list.itemIndex(), 2);
}

TEST_F(EngineTest, AddingThePlaylistToItselfDoublesIt) {
  engine.AddFiles(std::vector<std::string>{"/m/a", "/m/bb"});
  // The list is added to itself: each of the two entries is appended once, giving four, not a list
  // that keeps growing.
  engine.AddFiles(engine.Paths());
  EXPECT_EQ(paths(), (Lines{"/m/a", "/m/bb", "/m/a", "/m/bb"}));
}

// One row of deletion: list length, selected index (-1 for none), numbering, and the lines and
// selection expected afterwards.
struct DeleteCase {
  const char* name;
  int entries;
  int selected;
  bool numbers;
  Lines after;
  int selectedAfter;
};

// Gives gtest the row's name when a parameter is printed in a failure.
void PrintTo(const DeleteCase& c, std::ostream* out) {
  *out << c.name;
}

class DeleteSelectedTest : public EngineTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteSelectedTest, RemovesTheEntryAndSelectsItsSuccessor) {
  const DeleteCase& c = GetParam();
  std::vector<std::string> files = {"/m/a", "/m/b", "/m/c", "/m/d", "/m/e"};
  // Cuts the five names down to the row's count of entries.
  files.resize(static_cast<size_t>(c.entries));
  engine.AddFiles(files);
  engine.SetShowNumbers(c.numbers);
  list.setItemIndex(c.selected);

  engine.DeleteSelected();

  EXPECT_EQ(lines(), c.after);
  EXPECT_EQ(list.itemIndex(), c.selectedAfter);
  EXPECT_EQ(engine.Paths().size(), c.after.size());
  // Deleting never sends anything to the media device.
  EXPECT_TRUE(device.calls.empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Engine, DeleteSelectedTest, ::testing::Values(
    DeleteCase{"SecondOfFiveRenumbersTheRest", 5, 1, true, {"1. a", "2. c", "3. d", "4. e"}, 1},
    DeleteCase{"FirstOfThree", 3, 0, true, {"1. b", "2. c"}, 0},
    DeleteCase{"LastSelectsTheNewLast", 3, 2, true, {"1. a", "2. b"}, 1},
    DeleteCase{"OnlyEntryLeavesNoSelection", 1, 0, true, {}, -1},
    DeleteCase{"NoSelectionChangesNothing", 3, -1, true, {"1. a", "2. b", "3. c"}, -1},
    DeleteCase{"UnnumberedMiddle", 3, 1, false, {"a", "c"}, 1},
    DeleteCase{"UnnumberedLast", 3, 2, false, {"a", "b"}, 1},
    DeleteCase{"UnnumberedOnly", 1, 0, false, {}, -1}
), [](const auto& testCase) { return std::string(testCase.param.name); });
// clang-format on

TEST_F(EngineTest, DeletingKeepsTheRightPathsBehindTheLines) {
  // After the first delete, "/m/three" moves into index 1 and stays selected, so the second delete
  // removes it.
  engine.AddFiles(std::vector<std::string>{"/m/one", "/m/two", "/m/three"});
  list.setItemIndex(1);
  engine.DeleteSelected();
  engine.DeleteSelected();
  EXPECT_EQ(paths(), Lines{"/m/one"});
  engine.AddFiles(std::vector<std::string>{"/m/four"});
  EXPECT_EQ(paths(), (Lines{"/m/one", "/m/four"}));
}

// The title keeps "2. b" with numbering off; switching numbering and refreshing keep the selection
// at 2.
TEST_F(EngineTest, RenumberingKeepsTheSelectionAndThePlayingTitle) {
  engine.AddFiles(std::vector<std::string>{"/m/a", "/m/b", "/m/c"});
  engine.PlayIndex(1);
  list.setItemIndex(2);
  engine.SetShowNumbers(false);
  EXPECT_EQ(lines(), (Lines{"a", "b", "c"}));
  EXPECT_EQ(list.itemIndex(), 2);
  EXPECT_EQ(title.text(), "2. b");
  engine.RefreshList();
  EXPECT_EQ(list.itemIndex(), 2);
  engine.SetShowNumbers(true);
  EXPECT_EQ(lines(), (Lines{"1. a", "2. b", "3. c"}));
  EXPECT_EQ(list.itemIndex(), 2);
}

// Clearing sends the device nothing: play goes on and CurrentIndex stays 1 though the list is now
// empty.
TEST_F(EngineTest, ClearingWhilePlayingLeavesThePlayAndCurrentIndex) {
  engine.AddFiles(std::vector<std::string>{"/m/a", "/m/b"});
  engine.PlayIndex(1);
  device.calls.clear();
  engine.ClearPlaylist();
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.itemIndex(), -1);
  EXPECT_TRUE(engine.Paths().empty());
  EXPECT_TRUE(device.calls.empty());
  EXPECT_EQ(device.mode, media::ModePlaying);
  EXPECT_EQ(engine.CurrentIndex, 1);
  EXPECT_EQ(status.text(), "Playing");
  EXPECT_EQ(title.text(), "2. b");
}

// Every change of the entries or of a flag Next reads is told once, and a
// setter that changes nothing tells nothing: the remotes follow the engine
// without any command raising the hook itself.
TEST_F(EngineTest, EveryChangeOfTheEntriesOrTheFlagsIsToldOnce) {
  int told = 0;
  engine.OnChange = [&told] { ++told; };
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"add",
       [&] {
         engine.AddFiles(std::vector<std::string>{"/m/a", "/m/b"});
       }},
      {"insert inside", [&] { engine.InsertFiles(1, PathList{"/m/c"}); }},
      {"insert past the end", [&] { engine.InsertFiles(9, PathList{"/m/d"}); }},
      {"delete",
       [&] {
         list.setItemIndex(0);
         engine.DeleteSelected();
       }},
      {"clear", [&] { engine.ClearPlaylist(); }},
      {"repeat one", [&] { engine.SetRepeatOne(true); }},
      {"repeat all", [&] { engine.SetRepeatAll(false); }},
      {"shuffle", [&] { engine.SetShuffle(true); }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    told = 0;
    change();
    EXPECT_EQ(told, 1);
  }
  // After the loop these flags already hold these values, so setting them again must not call
  // OnChange.
  told = 0;
  engine.SetRepeatOne(true);
  engine.SetRepeatAll(false);
  engine.SetShuffle(true);
  EXPECT_EQ(told, 0) << "a flag set to what it was";
  EXPECT_TRUE(engine.RepeatOne && !engine.RepeatAll && engine.Shuffle);
}

TEST(EngineLife, CreationWiresTheDeviceAndDestructionUnwiresIt) {
  forms::Form form{"head", {0, 0, 400, 300}};
  forms::ListBox list{form, "list", {10, 10, 200, 200}};
  forms::Label title{form, "namefile", {}, "", {}, forms::kWhite};
  forms::Label status{form, "status", {}, "", {}, forms::kWhite};
  FakeMediaDevice device;
  FakePlatform platform;
  // Held in an optional so reset() can destroy the engine partway through the test.
  std::optional<Orvane> engine(std::in_place, device, list, title, status, platform);
  EXPECT_TRUE(engine->ShowNumbers);
  EXPECT_TRUE(engine->RepeatAll);
  EXPECT_FALSE(engine->Shuffle);
  EXPECT_FALSE(engine->RepeatOne);
  EXPECT_EQ(engine->CurrentIndex, 0);

  engine->AddFiles(std::vector<std::string>{"/m/a", "/m/b"});
  engine->PlayIndex(0);
  // Position equal to length reports the track as ended, and the notify moves the engine on to
  // index 1.
  device.position = device.length = 500;
  device.fireNotify();
  EXPECT_EQ(engine->CurrentIndex, 1);  // the report reached the engine

  engine.reset();
  // Destruction cleared the device's notify hook, so the notify fired next reaches nothing.
  EXPECT_FALSE(device.OnNotify);
  device.calls.clear();
  device.fireNotify();
  EXPECT_TRUE(device.calls.empty());
  EXPECT_EQ(device.mode, media::ModePlaying);  // neither stopped nor closed
  // The list box keeps its lines and selection after the engine is gone.
  EXPECT_EQ(list.count(), 2);
  EXPECT_EQ(list.itemIndex(), 1);
  EXPECT_EQ(list.line(1), "2. b");  // the lines read on without the engine
  EXPECT_EQ(title.text(), "2. b");
}

}  // namespace

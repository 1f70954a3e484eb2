// The engine's transport decisions over a scripted device.
#include <set>
#include <stdexcept>

#include "engine_fixture.h"
#include "forms/dispatch.h"

using media::Mode;
using media::ModeNotReady;
using media::ModePaused;
using media::ModePlaying;
using media::ModeStopped;

namespace {

const std::vector<std::string> kSongs = {"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"};
const std::vector<std::string> kNone;

std::vector<std::string> playing(const std::string& path) {
  return {"Close", "Open " + path, "Play"};
}
const std::vector<std::string> kStopped = {"Stop", "Seek 0"};

// One operation in one situation: the device's mode (and the answers of its
// first mode queries), the playlist, CurrentIndex, the selection and the flags.
struct TransportCase {
  const char* name = "";
  void (Orvane::*operation)() = nullptr;
  Mode mode = ModeNotReady;
  std::vector<Mode> firstAnswers = {};
  int entries = 3;
  int32_t current = 0;
  int selected = -1;
  bool shuffle = false, repeatOne = false, repeatAll = true;
  // What follows.
  std::vector<std::string> commands = {};
  int32_t currentAfter = 0;
  int selectedAfter = -1;
  const char* status = "old status";
  const char* title = "old title";
  std::vector<std::string> errors = {};
  bool raises = false;  // the list box's out-of-range error
};

void PrintTo(const TransportCase& c, std::ostream* out) {
  *out << c.name;
}

class TransportTable : public EngineTest, public ::testing::WithParamInterface<TransportCase> {};

TEST_P(TransportTable, Decides) {
  const TransportCase& c = GetParam();
  engine.AddFiles(std::vector<std::string>(kSongs.begin(), kSongs.begin() + c.entries));
  list.setItemIndex(c.selected);
  engine.CurrentIndex = c.current;
  engine.Shuffle = c.shuffle;
  engine.RepeatOne = c.repeatOne;
  engine.RepeatAll = c.repeatAll;
  status.setText("old status");
  title.setText("old title");
  device.mode = c.mode;
  device.scriptModes(c.firstAnswers);

  if (c.raises) {
    EXPECT_THROW((engine.*c.operation)(), std::out_of_range);
  } else {
    (engine.*c.operation)();
  }

  EXPECT_EQ(device.commands(), c.commands);
  EXPECT_EQ(engine.CurrentIndex, c.currentAfter);
  EXPECT_EQ(list.itemIndex(), c.selectedAfter);
  EXPECT_EQ(status.text(), c.status);
  EXPECT_EQ(title.text(), c.title);
  EXPECT_EQ(platform.errors(), c.errors);
}

constexpr auto Play = &Orvane::PlayPressed;
constexpr auto Pause = &Orvane::TogglePause;
constexpr auto Stop = &Orvane::StopPlayback;
constexpr auto Next = &Orvane::NextTrack;
constexpr auto Prev = &Orvane::PrevTrack;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Engine, TransportTable, ::testing::Values(
  // Play.
  TransportCase{.name = "PlayWithNothingSelectedPlaysFirst", .operation = Play, .mode = ModeNotReady,
    .entries = 3, .current = 2, .selected = -1,
    .commands = playing("/m/a.mp3"), .currentAfter = 0, .selectedAfter = 0, .status = "Playing", .title = "1. a.mp3"},
  TransportCase{.name = "PlayPlaysSelectedLine", .operation = Play, .mode = ModeStopped,
    .entries = 3, .current = 0, .selected = 2,
    .commands = playing("/m/c.mp3"), .currentAfter = 2, .selectedAfter = 2, .status = "Playing", .title = "3. c.mp3"},
  TransportCase{.name = "PlayWithEmptyPlaylistComplains", .operation = Play, .mode = ModeStopped,
    .entries = 0, .current = 1, .selected = -1,
    .currentAfter = 1, .errors = {"No files in playlist"}},
  TransportCase{.name = "PlayWhilePlayingRestartsCurrent", .operation = Play, .mode = ModePlaying,
    .entries = 3, .current = 1, .selected = 2,
    .commands = playing("/m/b.mp3"), .currentAfter = 1, .selectedAfter = 1, .status = "Playing", .title = "2. b.mp3"},
  TransportCase{.name = "PlayWhilePausedResumes", .operation = Play, .mode = ModePaused,
    .entries = 3, .current = 1, .selected = 1,
    .commands = {"Play"}, .currentAfter = 1, .selectedAfter = 1, .status = "Playing"},
  TransportCase{.name = "PlayWhilePlayingAClearedListDoesNothing", .operation = Play, .mode = ModePlaying,
    .entries = 0, .current = 1, .selected = -1, .currentAfter = 1},
  TransportCase{.name = "PlaySeesAnEntryRunOutBetweenQueries", .operation = Play, .mode = ModeStopped,
    .firstAnswers = {ModePlaying}, .entries = 3, .current = 1, .selected = 1,
    .currentAfter = 1, .selectedAfter = 1},
  TransportCase{.name = "PlayAsksAgainForEachComparison", .operation = Play, .mode = ModePlaying,
    .firstAnswers = {ModeStopped, ModePaused}, .entries = 3, .current = 1, .selected = 0,
    .commands = playing("/m/b.mp3"), .currentAfter = 1, .selectedAfter = 1, .status = "Playing", .title = "2. b.mp3"},
  TransportCase{.name = "PlayWhilePlayingWithCurrentPastTheEndRaises", .operation = Play, .mode = ModePlaying,
    .entries = 2, .current = 2, .selected = 0,
    .currentAfter = 2, .selectedAfter = -1, .status = "Playing", .raises = true},
  // Pause.
  TransportCase{.name = "PausePausesAPlayingDevice", .operation = Pause, .mode = ModePlaying,
    .entries = 3, .current = 1, .selected = 1,
    .commands = {"Pause"}, .currentAfter = 1, .selectedAfter = 1, .status = "Paused"},
  TransportCase{.name = "PauseResumesAPausedDevice", .operation = Pause, .mode = ModePaused,
    .entries = 3, .current = 1, .selected = 1,
    .commands = {"Play"}, .currentAfter = 1, .selectedAfter = 1, .status = "Playing"},
  TransportCase{.name = "PauseOnAStoppedDeviceDoesNothing", .operation = Pause, .mode = ModeStopped,
    .entries = 3, .current = 1, .selected = 1, .currentAfter = 1, .selectedAfter = 1},
  TransportCase{.name = "PauseSecondQuerySeesPaused", .operation = Pause, .mode = ModePaused,
    .firstAnswers = {ModeStopped}, .entries = 3, .current = 1, .selected = 1,
    .commands = {"Play"}, .currentAfter = 1, .selectedAfter = 1, .status = "Playing"},
  // Stop.
  TransportCase{.name = "StopWhilePlayingRewindsAndResetsLabels", .operation = Stop, .mode = ModePlaying,
    .entries = 3, .current = 1, .selected = 1,
    .commands = kStopped, .currentAfter = 1, .selectedAfter = 1, .status = "Stopped", .title = "Select file to play"},
  TransportCase{.name = "StopWhileStoppedRewinds", .operation = Stop, .mode = ModeStopped,
    .entries = 3, .current = 1, .selected = 1,
    .commands = kStopped, .currentAfter = 1, .selectedAfter = 1, .status = "Stopped", .title = "Select file to play"},
  TransportCase{.name = "StopWhilePausedDoesNothing", .operation = Stop, .mode = ModePaused,
    .entries = 3, .current = 1, .selected = 1, .currentAfter = 1, .selectedAfter = 1},
  TransportCase{.name = "StopWithNothingOpenDoesNothing", .operation = Stop, .mode = ModeNotReady,
    .entries = 3, .current = 1, .selected = 1, .currentAfter = 1, .selectedAfter = 1},
  TransportCase{.name = "StopSecondQuerySeesStopped", .operation = Stop, .mode = ModeStopped,
    .firstAnswers = {ModePaused}, .entries = 3, .current = 1, .selected = 1,
    .commands = kStopped, .currentAfter = 1, .selectedAfter = 1, .status = "Stopped", .title = "Select file to play"},
  // Next.
  TransportCase{.name = "NextBeforeAnythingOpenedDoesNothing", .operation = Next, .mode = ModeNotReady,
    .entries = 3, .current = 0, .selected = -1},
  TransportCase{.name = "NextWithClearedPlaylistStops", .operation = Next, .mode = ModePlaying,
    .entries = 0, .current = 1, .selected = -1,
    .commands = kStopped, .currentAfter = 1, .status = "Stopped", .title = "Select file to play"},
  TransportCase{.name = "NextPlaysFollowingEntry", .operation = Next, .mode = ModePlaying,
    .entries = 3, .current = 0, .selected = 2,
    .commands = playing("/m/b.mp3"), .currentAfter = 1, .selectedAfter = 1, .status = "Playing", .title = "2. b.mp3"},
  TransportCase{.name = "NextWhilePausedPlaysFollowingEntry", .operation = Next, .mode = ModePaused,
    .entries = 3, .current = 0, .selected = 0,
    .commands = playing("/m/b.mp3"), .currentAfter = 1, .selectedAfter = 1, .status = "Playing", .title = "2. b.mp3"},
  TransportCase{.name = "NextAfterLastWrapsWithRepeatAll", .operation = Next, .mode = ModePlaying,
    .entries = 3, .current = 2, .selected = 2,
    .commands = playing("/m/a.mp3"), .currentAfter = 0, .selectedAfter = 0, .status = "Playing", .title = "1. a.mp3"},
  TransportCase{.name = "NextAfterLastStopsWithoutRepeatAll", .operation = Next, .mode = ModeStopped,
    .entries = 3, .current = 2, .selected = 2, .repeatAll = false,
    .commands = kStopped, .currentAfter = 2, .selectedAfter = 2, .status = "Stopped", .title = "Select file to play"},
  TransportCase{.name = "NextRepeatOneWinsOverShuffle", .operation = Next, .mode = ModePlaying,
    .entries = 3, .current = 1, .selected = 1, .shuffle = true, .repeatOne = true,
    .commands = playing("/m/b.mp3"), .currentAfter = 1, .selectedAfter = 1, .status = "Playing", .title = "2. b.mp3"},
  TransportCase{.name = "NextRepeatOneOnLastEntryReplaysIt", .operation = Next, .mode = ModeStopped,
    .entries = 3, .current = 2, .selected = 2, .repeatOne = true, .repeatAll = false,
    .commands = playing("/m/c.mp3"), .currentAfter = 2, .selectedAfter = 2, .status = "Playing", .title = "3. c.mp3"},
  TransportCase{.name = "NextShuffleWithOnlyTheCurrentEntryReplaysIt", .operation = Next, .mode = ModePlaying,
    .entries = 1, .current = 0, .selected = 0, .shuffle = true,
    .commands = playing("/m/a.mp3"), .currentAfter = 0, .selectedAfter = 0, .status = "Playing", .title = "1. a.mp3"},
  TransportCase{.name = "NextShuffleWithOneEntryAndCurrentPastItPlaysIt", .operation = Next, .mode = ModePlaying,
    .entries = 1, .current = 3, .selected = -1, .shuffle = true,
    .commands = playing("/m/a.mp3"), .currentAfter = 0, .selectedAfter = 0, .status = "Playing", .title = "1. a.mp3"},
  TransportCase{.name = "NextWithCurrentPastTheEndRaises", .operation = Next, .mode = ModePlaying,
    .entries = 3, .current = 4, .selected = 1,
    .currentAfter = 5, .selectedAfter = -1, .status = "Playing", .raises = true},
  // Previous.
  TransportCase{.name = "PrevBeforeAnythingOpenedDoesNothing", .operation = Prev, .mode = ModeNotReady,
    .entries = 3, .current = 2, .selected = 2, .currentAfter = 2, .selectedAfter = 2},
  TransportCase{.name = "PrevOnFirstEntryNeverWraps", .operation = Prev, .mode = ModePlaying,
    .entries = 3, .current = 0, .selected = 0, .currentAfter = 0, .selectedAfter = 0},
  TransportCase{.name = "PrevIgnoresShuffleAndRepeat", .operation = Prev, .mode = ModePlaying,
    .entries = 3, .current = 2, .selected = 2, .shuffle = true, .repeatOne = true,
    .commands = playing("/m/b.mp3"), .currentAfter = 1, .selectedAfter = 1, .status = "Playing", .title = "2. b.mp3"},
  TransportCase{.name = "PrevWhilePausedPlaysPreviousEntry", .operation = Prev, .mode = ModePaused,
    .entries = 3, .current = 1, .selected = 1,
    .commands = playing("/m/a.mp3"), .currentAfter = 0, .selectedAfter = 0, .status = "Playing", .title = "1. a.mp3"},
  TransportCase{.name = "PrevWithClearedPlaylistDoesNothing", .operation = Prev, .mode = ModePlaying,
    .entries = 0, .current = 1, .selected = -1, .currentAfter = 1},
  TransportCase{.name = "PrevWithCurrentPastTheEndRaises", .operation = Prev, .mode = ModePlaying,
    .entries = 3, .current = 5, .selected = 0,
    .currentAfter = 4, .selectedAfter = -1, .status = "Playing", .raises = true}
), [](const auto& info) { return std::string(info.param.name); });
// clang-format on

class TransportTest : public EngineTest {
 protected:
  void SetUp() override { engine.AddFiles(kSongs); }

  // The playing entry runs out: the device stops with its position at the end
  // and delivers the report of that play.
  void runOut() {
    device.length = 1000;
    device.position = 1000;
    device.mode = ModeStopped;
    device.fireNotify();
  }
};

TEST_F(TransportTest, PlayIndexHandsTheDeviceThePathBytesAsTheyAre) {
  const std::string odd = "/m/\\x:y/\xff\xfe caf\xc3\xa9.mp3";
  engine.AddFiles(std::vector<std::string>{odd});
  engine.PlayIndex(3);
  EXPECT_EQ(device.FileName, odd);
  EXPECT_EQ(device.commands(), playing(odd));
  EXPECT_EQ(title.text(), "4. \xff\xfe caf\xc3\xa9.mp3");
}

TEST_F(TransportTest, PlayIndexThatNamesNoEntryRaisesAndLeavesTheDeviceAlone) {
  for (int32_t index : {-1, 3}) {
    SCOPED_TRACE(index);
    engine.PlayIndex(1);
    device.calls.clear();
    try {
      engine.PlayIndex(index);
      ADD_FAILURE() << "no error raised";
    } catch (const std::out_of_range& error) {
      EXPECT_EQ(std::string(error.what()),
                "List index out of bounds (" + std::to_string(index) + ")");
    }
    EXPECT_TRUE(device.calls.empty());
    EXPECT_EQ(device.mode, ModePlaying);  // the entry that was playing goes on
    EXPECT_EQ(engine.CurrentIndex, index);
    EXPECT_EQ(status.text(), "Playing");
    EXPECT_EQ(title.text(), "2. b.mp3");
    EXPECT_EQ(list.itemIndex(), -1);
  }
}

TEST_F(TransportTest, ShuffleNextNeverPicksTheCurrentEntryButReachesAllOthers) {
  engine.AddFiles(std::vector<std::string>{"/m/d.mp3"});
  engine.Shuffle = true;
  engine.PlayIndex(0);
  std::set<int32_t> reached;
  for (int i = 0; i < 200; ++i) {
    int32_t before = engine.CurrentIndex;
    engine.NextTrack();
    ASSERT_NE(engine.CurrentIndex, before);
    ASSERT_GE(engine.CurrentIndex, 0);
    ASSERT_LT(engine.CurrentIndex, 4);
    reached.insert(engine.CurrentIndex);
  }
  EXPECT_EQ(reached, (std::set<int32_t>{0, 1, 2, 3}));
}

TEST_F(TransportTest, ShufflePlayPicksAnyEntryIncludingTheCurrentOne) {
  engine.Shuffle = true;
  list.setItemIndex(1);
  std::set<int32_t> reached;
  int repeats = 0;
  for (int i = 0; i < 120; ++i) {
    device.mode = ModeStopped;
    int32_t before = engine.CurrentIndex;
    engine.PlayPressed();
    reached.insert(engine.CurrentIndex);
    repeats += engine.CurrentIndex == before;
  }
  EXPECT_EQ(reached, (std::set<int32_t>{0, 1, 2}));
  EXPECT_GT(repeats, 0);
}

TEST_F(TransportTest, SequentialRunStopsAfterTheLastEntryWithoutRepeatAll) {
  engine.RepeatAll = false;
  engine.PlayPressed();
  runOut();
  runOut();
  EXPECT_EQ(title.text(), "3. c.mp3");
  device.calls.clear();
  runOut();
  EXPECT_EQ(device.calls, (std::vector<std::string>{"Position", "Length", "Mode", "Mode", "Mode",
                                                    "Stop", "Seek 0"}));
  EXPECT_EQ(device.position, 0);
  EXPECT_EQ(status.text(), "Stopped");
  EXPECT_EQ(title.text(), "Select file to play");
  EXPECT_EQ(engine.CurrentIndex, 2);
}

TEST_F(TransportTest, ReportOfAPlayCutShortDoesNotAdvance) {
  engine.PlayIndex(0);
  device.length = 1000;
  device.position = 400;
  device.mode = ModePaused;
  device.calls.clear();
  device.fireNotify();
  EXPECT_EQ(device.calls, (std::vector<std::string>{"Position", "Length"}));
  EXPECT_EQ(engine.CurrentIndex, 0);
}

TEST_F(TransportTest, FailedOpenInARunStopsThereAndPlayRetriesIt) {
  device.failingFiles = {"/m/b.mp3"};
  engine.PlayPressed();
  runOut();
  EXPECT_EQ(platform.errors(), (std::vector<std::string>{"Ошибка открытия файла:"}));
  EXPECT_EQ(device.commands(),
            (std::vector<std::string>{"Close", "Open /m/a.mp3", "Play", "Close", "Open /m/b.mp3"}));
  EXPECT_FALSE(device.isOpen());
  EXPECT_EQ(engine.CurrentIndex, 1);
  EXPECT_EQ(status.text(), "Playing");
  EXPECT_EQ(title.text(), "2. b.mp3");

  device.calls.clear();
  engine.NextTrack();
  engine.PrevTrack();
  engine.TogglePause();
  engine.StopPlayback();
  EXPECT_TRUE(device.commands().empty());

  engine.PlayPressed();  // its line stays selected
  EXPECT_EQ(device.commands(), (std::vector<std::string>{"Close", "Open /m/b.mp3"}));
  EXPECT_EQ(platform.errors().size(), 2u);
}

TEST_F(TransportTest, ReportWhileNothingIsOpenRaisesNoDeviceOpen) {
  std::vector<std::string> reported;
  forms::ErrorReport old =
      forms::setErrorReport([&](const std::string& m) { reported.push_back(m); });
  device.failingFiles = {"/m/c.mp3"};
  engine.PlayIndex(0);
  // The report of the play that the close cut short arrives in the error
  // box's loop, through the program's dispatch point.
  platform.whileModal = [&] { forms::dispatch([&] { device.fireNotify(); }); };
  engine.PlayIndex(2);
  forms::setErrorReport(old);

  EXPECT_EQ(reported, (std::vector<std::string>{"No MCI device open"}));
  EXPECT_EQ(platform.errors(), (std::vector<std::string>{"Ошибка открытия файла:"}));
  EXPECT_EQ(engine.CurrentIndex, 2);
  EXPECT_EQ(status.text(), "Playing");
  EXPECT_EQ(title.text(), "3. c.mp3");
  EXPECT_FALSE(device.isOpen());
}

}  // namespace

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

// The expected titles take these paths from their fourth character on, so "/m/b.mp3" shows as
// "b.mp3".
const std::vector<std::string> kSongs = {"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"};
const std::vector<std::string> kNone;

// Starting any entry closes whatever is open, opens the path and plays it, in that order.
std::vector<std::string> playing(const std::string& path) {
  return {"Close", "Open " + path, "Play"};
}
// Stopping rewinds: a Stop followed by a seek to position 0.
const std::vector<std::string> kStopped = {"Stop", "Seek 0"};

// The situation an operation meets: the device's mode (and the answers of
// its first mode queries, when they differ), the playlist (the first
// `entries` songs), CurrentIndex, the selected line and the flags.
enum Flags { kShuffle = 1, kRepeatOne = 2, kNoRepeatAll = 4 };
// With every field left at its default, nothing is open, the three songs are listed, entry 0 is
// current, no line is selected and RepeatAll is on, because flags of 0 lack kNoRepeatAll.
struct Situation {
  Mode mode = ModeNotReady;
  int entries = 3;
  int32_t current = 0;
  int selected = -1;
  int flags = 0;
  std::vector<Mode> firstAnswers = {};
};

// The default status and title match what the test writes before the operation, so an outcome that
// keeps them shows the operation left those labels alone.
struct Outcome {
  std::vector<std::string> commands;
  int32_t current;
  int selected;
  std::string status = "old status";
  std::string title = "old title";
  std::vector<std::string> errors = {};
  bool raises = false;  // the list box's out-of-range error
};

// The title numbers entries from one, so index 1 gives "2. b.mp3"; both CurrentIndex and the
// selected line end at the index played.
Outcome plays(int index) {
  std::string name = kSongs[index].substr(3);
  return {playing(kSongs[index]), index, index, "Playing", std::to_string(index + 1) + ". " + name};
}
Outcome nothing(int32_t current, int selected) {
  return {{}, current, selected};
}
// Stopping also resets the title, while CurrentIndex and the selection stay as they were.
Outcome stops(int32_t current, int selected) {
  return {kStopped, current, selected, "Stopped", "Select file to play"};
}
// Pausing changes only the status; the title stays at "old title".
Outcome pauses(int32_t current, int selected) {
  return {{"Pause"}, current, selected, "Paused"};
}
Outcome resumes(int32_t current, int selected) {
  return {{"Play"}, current, selected, "Playing"};
}
// The selection ends at -1 and the error box holds the complaint, while the device gets no
// command.
Outcome complains(int32_t current) {
  return {{}, current, -1, "old status", "old title", {"No files in playlist"}};
}
// PlayIndex with an index that names no entry: it gets as far as the line.
Outcome raises(int32_t index) {
  // CurrentIndex already holds the bad index and the status already reads "Playing" when the error
  // comes, while the title is untouched.
  return {{}, index, -1, "Playing", "old title", {}, true};
}

// The operation is a pointer to an argument-free member of Orvane, called on the fixture's engine.
struct TransportCase {
  const char* name;
  void (Orvane::*operation)();
  Situation given;
  Outcome then;
};

// Lets googletest print a parameter by its case name instead of as raw bytes.
void PrintTo(const TransportCase& c, std::ostream* out) {
  *out << c.name;
}

class TransportTable : public EngineTest, public ::testing::WithParamInterface<TransportCase> {};

// Builds the situation in the engine, the list, the labels and the device, runs the operation,
// then checks all six things it can change, including after an expected throw.
TEST_P(TransportTable, Decides) {
  const Situation& given = GetParam().given;
  const Outcome& then = GetParam().then;
  // Only the first `entries` songs are added, so 0 entries leaves the playlist empty.
  engine.AddFiles(std::vector<std::string>(kSongs.begin(), kSongs.begin() + given.entries));
  list.setItemIndex(given.selected);
  // Set directly, so a test can place CurrentIndex past the end, for example 2 with only two
  // entries.
  engine.CurrentIndex = given.current;
  engine.Shuffle = given.flags & kShuffle;
  engine.RepeatOne = given.flags & kRepeatOne;
  engine.RepeatAll = !(given.flags & kNoRepeatAll);
  status.setText("old status");
  title.setText("old title");
  device.mode = given.mode;
  // Each scripted answer serves one Mode query; later queries get device.mode.
  device.scriptModes(given.firstAnswers);

  auto operation = GetParam().operation;
  // The checks below still run after the throw, so a case that raises also pins down what was
  // changed before the error.
  if (then.raises) {
    EXPECT_THROW((engine.*operation)(), std::out_of_range);
  } else {
    (engine.*operation)();
  }

  // Queries are left out, so only the acting calls are compared.
  EXPECT_EQ(device.commands(), then.commands);
  EXPECT_EQ(engine.CurrentIndex, then.current);
  EXPECT_EQ(list.itemIndex(), then.selected);
  EXPECT_EQ(status.text(), then.status);
  EXPECT_EQ(title.text(), then.title);
  EXPECT_EQ(platform.errors(), then.errors);
}

// Short names so each table row fits on one line.
constexpr auto Play = &Orvane::PlayPressed;
constexpr auto Pause = &Orvane::TogglePause;
constexpr auto Stop = &Orvane::StopPlayback;
constexpr auto Next = &Orvane::NextTrack;
constexpr auto Prev = &Orvane::PrevTrack;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Engine, TransportTable, ::testing::Values(
  TransportCase{"PlayWithNothingSelectedPlaysFirst", Play, {ModeNotReady, 3, 2, -1}, plays(0)},
  TransportCase{"PlayPlaysSelectedLine", Play, {ModeStopped, 3, 0, 2}, plays(2)},
  TransportCase{"PlayWithEmptyPlaylistComplains", Play, {ModeStopped, 0, 1, -1}, complains(1)},
  TransportCase{"PlayWhilePlayingRestartsCurrent", Play, {ModePlaying, 3, 1, 2}, plays(1)},
  TransportCase{"PlayWhilePausedResumes", Play, {ModePaused, 3, 1, 1}, resumes(1, 1)},
  TransportCase{"PlayWhilePlayingAClearedListIsSilent", Play,
                {ModePlaying, 0, 1, -1}, nothing(1, -1)},
  TransportCase{"PlaySeesAnEntryRunOutBetweenQueries", Play,
                {ModeStopped, 3, 1, 1, 0, {ModePlaying}}, nothing(1, 1)},
  TransportCase{"PlayAsksAgainForEachComparison", Play,
                {ModePlaying, 3, 1, 0, 0, {ModeStopped, ModePaused}}, plays(1)},
  TransportCase{"PlayWithCurrentPastTheEndRaises", Play, {ModePlaying, 2, 2, 0}, raises(2)},

  TransportCase{"PausePausesAPlayingDevice", Pause, {ModePlaying, 3, 1, 1}, pauses(1, 1)},
  TransportCase{"PauseResumesAPausedDevice", Pause, {ModePaused, 3, 1, 1}, resumes(1, 1)},
  TransportCase{"PauseOnAStoppedDeviceDoesNothing", Pause, {ModeStopped, 3, 1, 1}, nothing(1, 1)},
  TransportCase{"PauseSecondQuerySeesPaused", Pause,
                {ModePaused, 3, 1, 1, 0, {ModeStopped}}, resumes(1, 1)},

  TransportCase{"StopWhilePlayingRewindsAndResets", Stop, {ModePlaying, 3, 1, 1}, stops(1, 1)},
  TransportCase{"StopWhileStoppedRewindsAndResets", Stop, {ModeStopped, 3, 1, 1}, stops(1, 1)},
  TransportCase{"StopWhilePausedDoesNothing", Stop, {ModePaused, 3, 1, 1}, nothing(1, 1)},
  TransportCase{"StopWithNothingOpenDoesNothing", Stop, {ModeNotReady, 3, 1, 1}, nothing(1, 1)},
  TransportCase{"StopSecondQuerySeesStopped", Stop,
                {ModeStopped, 3, 1, 1, 0, {ModePaused}}, stops(1, 1)},

  TransportCase{"NextBeforeAnythingOpenedDoesNothing", Next,
                {ModeNotReady, 3, 0, -1}, nothing(0, -1)},
  TransportCase{"NextWithClearedPlaylistStops", Next, {ModePlaying, 0, 1, -1}, stops(1, -1)},
  TransportCase{"NextPlaysFollowingEntry", Next, {ModePlaying, 3, 0, 2}, plays(1)},
  TransportCase{"NextWhilePausedPlaysFollowingEntry", Next, {ModePaused, 3, 0, 0}, plays(1)},
  TransportCase{"NextAfterLastWrapsWithRepeatAll", Next, {ModePlaying, 3, 2, 2}, plays(0)},
  TransportCase{"NextAfterLastStopsWithoutRepeatAll", Next,
                {ModeStopped, 3, 2, 2, kNoRepeatAll}, stops(2, 2)},
  TransportCase{"NextRepeatOneWinsOverShuffle", Next,
                {ModePlaying, 3, 1, 1, kRepeatOne | kShuffle}, plays(1)},
  TransportCase{"NextRepeatOneOnLastEntryReplaysIt", Next,
                {ModeStopped, 3, 2, 2, kRepeatOne | kNoRepeatAll}, plays(2)},
  TransportCase{"NextShuffleWithOnlyTheCurrentEntryReplaysIt", Next,
                {ModePlaying, 1, 0, 0, kShuffle}, plays(0)},
  TransportCase{"NextShuffleWithOneEntryAndCurrentPastItPlaysIt", Next,
                {ModePlaying, 1, 3, -1, kShuffle}, plays(0)},
  TransportCase{"NextWithCurrentPastTheEndRaises", Next, {ModePlaying, 3, 4, 1}, raises(5)},

  TransportCase{"PrevBeforeAnythingOpenedDoesNothing", Prev,
                {ModeNotReady, 3, 2, 2}, nothing(2, 2)},
  TransportCase{"PrevOnFirstEntryNeverWraps", Prev, {ModePlaying, 3, 0, 0}, nothing(0, 0)},
  TransportCase{"PrevIgnoresShuffleAndRepeat", Prev,
                {ModePlaying, 3, 2, 2, kShuffle | kRepeatOne}, plays(1)},
  TransportCase{"PrevWhilePausedPlaysPreviousEntry", Prev, {ModePaused, 3, 1, 1}, plays(0)},
  TransportCase{"PrevWithClearedPlaylistDoesNothing", Prev,
                {ModePlaying, 0, 1, -1}, nothing(1, -1)},
  TransportCase{"PrevWithCurrentPastTheEndRaises", Prev, {ModePlaying, 3, 5, 0}, raises(4)}
), [](const auto& testCase) { return std::string(testCase.param.name); });
// clang-format on

class TransportTest : public EngineTest {
 protected:
  // Every test here starts with the three songs, so files a test adds get indexes from 3 on.
  void SetUp() override { engine.AddFiles(kSongs); }

  // The playing entry runs out: the device stops with its position at the end
  // and delivers the report of that play.
  void runOut() {
    // A position equal to the length is what marks the entry as played to its end; a shorter
    // position reads as a play cut short.
    device.length = 1000;
    device.position = 1000;
    device.mode = ModeStopped;
    device.fireNotify();
  }
};

TEST_F(TransportTest, PlayIndexHandsTheDeviceThePathBytesAsTheyAre) {
  // The path holds a backslash, a colon and bytes outside plain ASCII, to show none of them is
  // altered or treated as a separator.
  const std::string odd = "/m/\\x:y/\xff\xfe caf\xc3\xa9.mp3";
  engine.AddFiles(std::vector<std::string>{odd});
  engine.PlayIndex(3);
  EXPECT_EQ(device.FileName, odd);
  EXPECT_EQ(device.commands(), playing(odd));
  // The title drops everything up to the last "/", including the "\x:y" folder, and numbers the
  // entry 4 because SetUp listed three before it.
  EXPECT_EQ(title.text(), "4. \xff\xfe caf\xc3\xa9.mp3");
}

TEST_F(TransportTest, PlayIndexThatNamesNoEntryRaisesAndLeavesTheDeviceAlone) {
  // Both -1 and 3, which is one past the last of the three entries, name no entry.
  for (int32_t index : {-1, 3}) {
    SCOPED_TRACE(index);
    // Something is playing first, so the test can show that the bad index leaves that play
    // running.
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
    // CurrentIndex keeps the bad index even though nothing new was opened, while the title still
    // names the entry that goes on playing.
    EXPECT_EQ(engine.CurrentIndex, index);
    EXPECT_EQ(status.text(), "Playing");
    EXPECT_EQ(title.text(), "2. b.mp3");
    EXPECT_EQ(list.itemIndex(), -1);
  }
}

TEST_F(TransportTest, ShuffleNextNeverPicksTheCurrentEntryButReachesAllOthers) {
  // Four entries, so each shuffled Next has three others to choose from.
  engine.AddFiles(std::vector<std::string>{"/m/d.mp3"});
  engine.Shuffle = true;
  engine.PlayIndex(0);
  std::set<int32_t> reached;
  for (int i = 0; i < 200; ++i) {
    int32_t before = engine.CurrentIndex;
    engine.NextTrack();
    ASSERT_NE(engine.CurrentIndex, before);
    ASSERT_GE(engine.CurrentIndex, 0);
    // Over 200 draws among three others, reaching every one of the four indexes shows the draw is
    // not stuck on a subset.
    ASSERT_LT(engine.CurrentIndex, 4);
    reached.insert(engine.CurrentIndex);
  }
  EXPECT_EQ(reached, (std::set<int32_t>{0, 1, 2, 3}));
}

// The draw planned ahead (for the file to be made ready) is the one Next
// plays, however often it is asked for; the Next after it draws afresh.
TEST_F(TransportTest, ShuffleNextPlaysTheDrawPlannedForIt) {
  engine.AddFiles(std::vector<std::string>{"/m/d.mp3", "/m/e.mp3", "/m/f.mp3"});
  engine.Shuffle = true;
  engine.PlayIndex(0);
  std::set<int32_t> planned;
  for (int i = 0; i < 60; ++i) {
    // Asking twice in a row must give the same plan; NextTrack must then play that plan.
    int32_t plan = engine.PlanNextIndex();
    ASSERT_EQ(engine.PlanNextIndex(), plan);
    engine.NextTrack();
    ASSERT_EQ(engine.CurrentIndex, plan);
    planned.insert(plan);
  }
  // More than three distinct plans among six entries shows the plan is redrawn after each Next
  // rather than fixed.
  EXPECT_GT(planned.size(), 3u) << "still drawn at random";
}

TEST_F(TransportTest, ShufflePlayPicksAnyEntryIncludingTheCurrentOne) {
  engine.Shuffle = true;
  list.setItemIndex(1);
  std::set<int32_t> reached;
  int repeats = 0;
  for (int i = 0; i < 120; ++i) {
    // The device is set back to stopped each time, so Play starts an entry anew instead of
    // resuming or restarting one.
    device.mode = ModeStopped;
    int32_t before = engine.CurrentIndex;
    engine.PlayPressed();
    reached.insert(engine.CurrentIndex);
    // Counts the presses that landed on the entry already current; at least one must, unlike a
    // shuffled Next.
    repeats += engine.CurrentIndex == before;
  }
  EXPECT_EQ(reached, (std::set<int32_t>{0, 1, 2}));
  EXPECT_GT(repeats, 0);
}

TEST_F(TransportTest, StopNearTheEndOfAnEntryPreparedAheadOpensNothing) {
  engine.PlayPressed();
  // Playing entry 0 prepares entry 1 ahead of time.
  EXPECT_EQ(device.prepared, std::vector<std::string>{"/m/b.mp3"});
  device.length = 1000;
  // Ten short of the length, so the report that follows reads as a play cut short, not one that
  // ran out.
  device.position = 990;
  device.calls.clear();
  engine.StopPlayback();
  device.fireNotify();  // the report of the play the stop cut short
  // Only the stop's own Stop and rewind appear; the prepared entry is never opened.
  EXPECT_EQ(device.commands(), kStopped);
  EXPECT_EQ(engine.CurrentIndex, 0);
}

TEST_F(TransportTest, SequentialRunStopsAfterTheLastEntryWithoutRepeatAll) {
  engine.RepeatAll = false;
  engine.PlayPressed();
  runOut();
  // Two run-outs carry the run from a to c.
  runOut();
  EXPECT_EQ(title.text(), "3. c.mp3");
  device.calls.clear();
  runOut();
  // On the last entry the engine asks for the position, the length and the mode three times before
  // it stops and rewinds.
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
  // A report whose position falls short of the length stops after the Position and Length queries,
  // with no mode query and no move.
  EXPECT_EQ(device.calls, (std::vector<std::string>{"Position", "Length"}));
  EXPECT_EQ(engine.CurrentIndex, 0);
}

// The next entry prepared ahead: after each play the device is told the entry
// NextTrack would choose with the flags as they are then, and the end of the
// entry still goes by NextTrack with the flags as they are at that moment.
struct PreparedCase {
  // The index PlayIndex starts from.
  const char* name;
  int32_t start;
  int flagsAtPlay;
  int flagsAtEnd;  // what the user set in the entry's last second
  // An empty name means DevicePrepare was given an empty string.
  std::string preparedAtPlay;
  std::vector<std::string> commandsAtEnd;
};

void PrintTo(const PreparedCase& c, std::ostream* out) {
  *out << c.name;
}

class PreparedNext : public TransportTest, public ::testing::WithParamInterface<PreparedCase> {
 protected:
  // Same flag mapping as the table above: RepeatAll stays on unless kNoRepeatAll is given.
  void setFlags(int flags) {
    engine.Shuffle = flags & kShuffle;
    engine.RepeatOne = flags & kRepeatOne;
    engine.RepeatAll = !(flags & kNoRepeatAll);
  }
};

// Plays with one set of flags, checks what was prepared, changes the flags, runs the entry out and
// checks what the end actually did.
TEST_P(PreparedNext, IsAHintThatNextTrackOverrules) {
  const PreparedCase& c = GetParam();
  setFlags(c.flagsAtPlay);
  engine.PlayIndex(c.start);
  EXPECT_EQ(device.prepared, std::vector<std::string>{c.preparedAtPlay});
  setFlags(c.flagsAtEnd);
  device.calls.clear();
  runOut();
  // A shuffled end cannot be predicted, so only its index and its three commands (close, open,
  // play) are checked.
  if (c.flagsAtEnd & kShuffle) {
    EXPECT_NE(engine.CurrentIndex, c.start);  // drawn among the others
    EXPECT_EQ(device.commands().size(), 3u);
  } else {
    EXPECT_EQ(device.commands(), c.commandsAtEnd);
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Engine, PreparedNext, ::testing::Values(
  PreparedCase{"FollowingEntry", 0, 0, 0, "/m/b.mp3", playing("/m/b.mp3")},
  PreparedCase{"RepeatOneTheSameEntry", 1, kRepeatOne, kRepeatOne, "/m/b.mp3", playing("/m/b.mp3")},
  PreparedCase{"LastEntryWithRepeatAllTheFirst", 2, 0, 0, "/m/a.mp3", playing("/m/a.mp3")},
  PreparedCase{"LastEntryWithoutRepeatAllNone", 2, kNoRepeatAll, kNoRepeatAll, "", kStopped},
  PreparedCase{"ShuffleNone", 0, kShuffle, kShuffle, "", {}},  // drawn: checked below
  PreparedCase{"RepeatOneSetInTheLastSecondWins", 0, 0, kRepeatOne, "/m/b.mp3",
               playing("/m/a.mp3")},
  PreparedCase{"RepeatAllClearedInTheLastSecondStops", 2, 0, kNoRepeatAll, "/m/a.mp3", kStopped},
  PreparedCase{"RepeatOneClearedInTheLastSecondGoesOn", 1, kRepeatOne, 0, "/m/b.mp3",
               playing("/m/c.mp3")}
), [](const auto& testCase) { return std::string(testCase.param.name); });
// clang-format on

TEST_F(TransportTest, FailedOpenInARunStopsThereAndPlayRetriesIt) {
  // Opening b throws, so the run-out after a moves to b and fails there.
  device.failingFiles = {"/m/b.mp3"};
  engine.PlayPressed();
  runOut();
  // Prepared after the play that worked, never after the open that failed.
  EXPECT_EQ(device.prepared, std::vector<std::string>{"/m/b.mp3"});
  EXPECT_EQ(platform.errors(), (std::vector<std::string>{"Ошибка открытия файла:"}));
  EXPECT_EQ(device.commands(),
            (std::vector<std::string>{"Close", "Open /m/a.mp3", "Play", "Close", "Open /m/b.mp3"}));
  // The failed open leaves the device closed, yet CurrentIndex, status and title already name b.
  EXPECT_FALSE(device.isOpen());
  EXPECT_EQ(engine.CurrentIndex, 1);
  EXPECT_EQ(status.text(), "Playing");
  EXPECT_EQ(title.text(), "2. b.mp3");

  // With nothing open, Next, Prev, Pause and Stop each send the device nothing.
  device.calls.clear();
  engine.NextTrack();
  engine.PrevTrack();
  engine.TogglePause();
  engine.StopPlayback();
  EXPECT_TRUE(device.commands().empty());

  // The retry fails again and shows a second error box.
  engine.PlayPressed();  // its line stays selected
  EXPECT_EQ(device.commands(), (std::vector<std::string>{"Close", "Open /m/b.mp3"}));
  EXPECT_EQ(platform.errors().size(), 2u);
}

TEST_F(TransportTest, ReportWhileNothingIsOpenRaisesNoDeviceOpen) {
  std::vector<std::string> reported;
  // Keeps the previous report hook so it can be put back at the end.
  forms::ErrorReport old =
      forms::setErrorReport([&](const std::string& m) { reported.push_back(m); });
  device.failingFiles = {"/m/c.mp3"};
  engine.PlayIndex(0);
  // The report of the play that the close cut short arrives in the error
  // box's loop, through the program's dispatch point.
  platform.whileModal = [&] { forms::dispatch([&] { device.fireNotify(); }); };
  engine.PlayIndex(2);
  forms::setErrorReport(old);

  // The device error goes to the report hook, while the platform shows only the open error.
  EXPECT_EQ(reported, (std::vector<std::string>{"No MCI device open"}));
  EXPECT_EQ(platform.errors(), (std::vector<std::string>{"Ошибка открытия файла:"}));
  EXPECT_EQ(engine.CurrentIndex, 2);
  EXPECT_EQ(status.text(), "Playing");
  EXPECT_EQ(title.text(), "3. c.mp3");
  EXPECT_FALSE(device.isOpen());
}

}  // namespace

// The main window's player as remote controls see it, over the real window
// and engine with a scripted device, desktop and volume: the loop and
// shuffle toggles, the remote's transport meanings (no box, Stop from
// paused, Next and Previous keeping the mode), what can be done next, and
// the change hook from wherever the state changes.
#include "head/player.h"

#include <fstream>
#include <iterator>
#include <optional>

#include "head/head_fixture.h"
#include "head/head_player.h"

namespace {

// The first bytes of a WAV file: what a file handed over must begin with.
const std::string kWaveHead("RIFF\x24\0\0\0WAVEfmt ", 16);

using head::Loop;
using head::Playback;
using media::ModePaused;
using media::ModePlaying;
using media::ModeStopped;

// Each test starts with three entries loaded from cur.lst, a device length of 5000 ms, and a watch
// counting change and seek notices.
class PlayerTest : public HeadTest {
 public:
  void SetUp() override {
    HeadTest::SetUp();
    writeFile(folder + "/cur.lst", "/m/a.mp3\n/m/b.mp3\n/m/c.mp3\n");
    create();
    device.length = 5000;
    // Kept as a member: ending a Watch stops its notices (see 762), so the counters stay live for
    // the whole test.
    watch = p().watch({[this] { ++changes; }, [this] { ++seeks; }});
  }
  head::Player& p() { return head->player(); }
  // Selects the row and double-clicks it, as a user would. It then clears the device calls and the
  // change count, so the checks see only what follows.
  void playEntry(int index) {
    head->list.setItemIndex(index);
    head->listDblClick();
    device.calls.clear();
    changes = 0;
  }
  // Queues the item the scripted popup will pick, then clicks the Options zone that shows that
  // popup.
  void chooseOption(const std::string& item) {
    platform.popupChoices.push_back({item});
    click(head->optionsmnu);
  }

  int changes = 0;
  int seeks = 0;
  head::Player::Watch watch;
};

// Loop is derived from two toggles. Repeat One on gives Track whatever Repeat All is. Repeat All
// alone gives Playlist, and neither gives None. Trace: the start is Playlist. Toggling Repeat All
// off gives None. The Repeat zone turns Repeat One on, giving Track. Repeat All back on still
// gives Track. "Rep" leaves Repeat One off, giving Playlist.
TEST_F(PlayerTest, LoopFollowsTheRepeatTogglesHoweverTheyAreSet) {
  EXPECT_EQ(p().loop(), Loop::Playlist);  // Repeat All is on at start
  chooseOption("RepeatAll1");
  EXPECT_EQ(p().loop(), Loop::None);
  click(head->repeatbut);
  EXPECT_EQ(p().loop(), Loop::Track);
  chooseOption("RepeatAll1");
  EXPECT_EQ(p().loop(), Loop::Track) << "Repeat One wins over Repeat All";
  chooseOption("Rep");
  EXPECT_EQ(p().loop(), Loop::Playlist);
}

TEST_F(PlayerTest, SettingTheLoopSetsMarksFlagsAndTheIndicatorTogether) {
  // The cases run in order, and each starts from the previous state. Setting Track from the
  // starting Playlist turns Repeat One on and leaves Repeat All as it was, so the first row has
  // both flags on.
  const struct {
    Loop loop;
    bool repeatOne;
    bool repeatAll;
  } cases[] = {{Loop::Track, true, true},
               {Loop::None, false, false},
               {Loop::Track, true, false},
               {Loop::Playlist, false, true},
               {Loop::None, false, false}};
  for (const auto& lc : cases) {
    changes = 0;
    p().setLoop(lc.loop);
    // Cast only to label failures.
    int at = static_cast<int>(lc.loop);
    EXPECT_EQ(head->repeatone.checked(), lc.repeatOne) << at;
    EXPECT_EQ(engine().RepeatOne, lc.repeatOne) << at;
    EXPECT_EQ(head->repeatim.visible(), lc.repeatOne) << at;
    EXPECT_EQ(head->repeatall.checked(), lc.repeatAll) << at;
    EXPECT_EQ(engine().RepeatAll, lc.repeatAll) << at;
    EXPECT_EQ(p().loop(), lc.loop);
    // Every setLoop must notify the watchers, even when the flags end up as before.
    EXPECT_GT(changes, 0) << at;
  }
}

// The Shuffle and Playlist marks share an exclusive group. Turning shuffle on unchecks Playlist
// without collapsing the window.
TEST_F(PlayerTest, ShuffleIsTheEngineFlagAndSettingItSetsTheMarkWithTheExclusionRule) {
  head->plsh.OnClick();  // the Playlist mark is on
  ASSERT_TRUE(head->showlist.checked());
  p().setShuffle(true);
  EXPECT_TRUE(head->Rand.checked());
  EXPECT_TRUE(engine().Shuffle);
  EXPECT_FALSE(head->showlist.checked()) << "Shuffle and Playlist share a group";
  EXPECT_EQ(head->height(), THeadForm::kExpandedHeight) << "only the mark changes";
  // Clearing the mark leaves the engine flag alone, so shuffle() reads the engine, not the menu.
  head->plsh.OnClick();  // clears the Shuffle mark; shuffle stays on in the engine
  EXPECT_FALSE(head->Rand.checked());
  EXPECT_TRUE(p().shuffle());
  p().setShuffle(false);
  EXPECT_FALSE(engine().Shuffle);
}

// openSerial tells opened entries apart. Reopening the same row keeps the id and fires the seek
// notice for the jump to the start. Another row gets a new id. Previous while paused cues a new
// entry with its own id, and Play then reopens that cued entry with the id unchanged.
TEST_F(PlayerTest, AnEntryKeepsItsIdWhenOpenedAgainAndAnotherEntryGetsANewOne) {
  EXPECT_FALSE(p().hasOpenEntry());
  EXPECT_EQ(p().lengthMs(), 0);
  playEntry(1);
  EXPECT_EQ(p().openFile(), "/m/b.mp3");
  EXPECT_EQ(p().currentIndex(), 1);
  EXPECT_EQ(p().lengthMs(), 5000);
  const uint64_t first = p().openSerial();
  seeks = 0;
  playEntry(1);  // as Repeat One's restart opens it
  EXPECT_EQ(p().openSerial(), first) << "the same entry opened again keeps its id";
  EXPECT_GT(seeks, 0) << "its position jumped to the start";
  playEntry(2);
  const uint64_t third = p().openSerial();
  EXPECT_NE(third, first);
  p().pause();
  p().previous();  // cued, held paused
  EXPECT_NE(p().openSerial(), third);
  const uint64_t cued = p().openSerial();
  p().play();  // the cued entry opened again to play
  EXPECT_EQ(p().openSerial(), cued);
  EXPECT_EQ(p().playback(), Playback::Playing);
}

// What the window shows, the remote reads: a cleared list leaves the entry
// playing; once stopped, an entry no longer in its place is not open, and
// nothing plays it or opens a box.
TEST_F(PlayerTest, NothingReadsAsOpenOnceTheListNoLongerHoldsTheStoppedEntry) {
  // Clearing the list does not stop the playing entry, so it still reads as open until it stops.
  playEntry(1);
  engine().ClearPlaylist();
  EXPECT_EQ(p().openFile(), "/m/b.mp3") << "a cleared list leaves the entry playing";
  EXPECT_EQ(p().playback(), Playback::Playing);
  // Once stopped with the list empty, nothing is open, and Play and Next from a remote do nothing,
  // showing no box.
  p().stop();
  EXPECT_FALSE(p().hasOpenEntry());
  EXPECT_FALSE(p().canPlay());
  EXPECT_FALSE(p().canPause());
  p().play();
  p().next();
  EXPECT_TRUE(platform.errors().empty()) << "no box from a remote";
  EXPECT_EQ(p().playback(), Playback::Stopped);

  // Refills the list: the entry at index 1 stays open while stopped in its place, and deleting
  // that row closes it.
  engine().AddFiles(std::vector<std::string>{"/m/a.mp3", "/m/b.mp3"});
  playEntry(1);
  p().stop();
  EXPECT_TRUE(p().hasOpenEntry()) << "stopped in its place: still open";
  head->list.setItemIndex(1);
  head->deleteitemExecute();
  EXPECT_FALSE(p().hasOpenEntry()) << "the open entry deleted";
  EXPECT_TRUE(p().canPlay()) << "the list has an entry";
}

// The remote's Play never restarts a playing entry and resumes a paused one. Pause while paused is
// a no-op. Stop from paused stops the device, rewinds the position, and homes the knob; Play
// afterwards plays the same entry.
TEST_F(PlayerTest, PauseStopAndPlayWithTheRemotesMeanings) {
  playEntry(1);
  p().play();
  EXPECT_TRUE(device.commands().empty()) << "Play while playing does not restart";
  p().pause();
  EXPECT_EQ(device.commands(), std::vector<std::string>{"Pause"});
  EXPECT_EQ(head->status.text(), "Paused");
  p().pause();
  EXPECT_EQ(device.commands().size(), 1u) << "Pause while paused stays paused";
  p().play();
  EXPECT_EQ(device.mode, ModePlaying) << "Play while paused resumes";
  EXPECT_EQ(device.FileName, "/m/b.mp3");

  p().pause();
  p().stop();
  EXPECT_EQ(device.mode, ModeStopped) << "Stop from paused stops";
  EXPECT_EQ(device.position, 0);
  EXPECT_EQ(head->status.text(), "Stopped");
  EXPECT_EQ(head->positioner.left(), THeadForm::kKnobHome);
  EXPECT_EQ(p().playback(), Playback::Stopped);
  p().play();
  EXPECT_EQ(device.FileName, "/m/b.mp3") << "Play after Stop plays the open entry";
  EXPECT_EQ(device.mode, ModePlaying);
}

// Paused and stopped are both checked. Next sends only Close and Open, never Play, so the mode is
// kept, and the selected row moves with it. Play after moving plays the new entry from 0.
TEST_F(PlayerTest, NextAndPreviousKeepAPausedOrStoppedPlayerSo) {
  for (bool paused : {true, false}) {
    playEntry(1);
    paused ? p().pause() : p().stop();
    Playback mode = paused ? Playback::Paused : Playback::Stopped;
    device.calls.clear();
    p().next();
    EXPECT_EQ(device.FileName, "/m/c.mp3");
    EXPECT_EQ(device.commands(), (std::vector<std::string>{"Close", "Open /m/c.mp3"}));
    EXPECT_EQ(p().playback(), mode) << paused;
    EXPECT_EQ(head->status.text(), paused ? "Paused" : "Stopped");
    EXPECT_EQ(head->list.itemIndex(), 2);
    p().previous();
    EXPECT_EQ(device.FileName, "/m/b.mp3");
    EXPECT_EQ(p().playback(), mode) << paused;
    p().play();
    EXPECT_EQ(device.mode, ModePlaying) << paused;
    EXPECT_EQ(device.FileName, "/m/b.mp3") << "the entry moved to plays";
    EXPECT_EQ(device.position, 0);
  }
  playEntry(1);
  p().next();
  EXPECT_EQ(device.FileName, "/m/c.mp3");
  // Only while playing does Next start the next entry.
  EXPECT_EQ(device.mode, ModePlaying) << "while playing, the next entry plays";
}

// Remote requests never show a box. With an empty list they send the device nothing. A first entry
// that fails to open leaves the player stopped without a box, while the window's Play zone still
// shows the open error.
TEST_F(PlayerTest, RemoteRequestsShowNoBox) {
  engine().ClearPlaylist();
  p().play();
  p().next();
  EXPECT_TRUE(platform.errors().empty()) << "nothing to play: nothing happens";
  EXPECT_TRUE(device.commands().empty());

  engine().AddFiles(std::vector<std::string>{"/m/dead.mp3", "/m/b.mp3"});
  device.failingFiles.insert("/m/dead.mp3");
  p().play();
  EXPECT_TRUE(platform.errors().empty());
  EXPECT_EQ(p().playback(), Playback::Stopped);
  click(head->playbut);
  EXPECT_EQ(platform.errors().back(), "Ошибка открытия файла:") << "the window's Play keeps it";
}

// Each case rebuilds the list and the device mode from scratch. Seek needs an entry playing;
// Previous is off at index 0 even under Repeat All. Next past the last entry needs Repeat All,
// which wraps it.
TEST_F(PlayerTest, WhatCanBeDoneFollowsTheState) {
  struct Case {
    const char* name;
    std::vector<std::string> list;
    int entry;  // -1: none opened
    media::Mode mode;
    bool repeatAll;
    bool play, pause, seek, next, previous;
  };
  // clang-format off
  const Case cases[] = {
      // name, list, entry, mode, Repeat All: play, pause, seek, next, previous
      {"empty list", {}, -1, media::ModeNotReady, true, false, false, false, false, false},
      {"a list, nothing open", {"/a", "/b"}, -1, media::ModeNotReady, true, true, true, false, false, false},
      {"first, playing", {"/a", "/b"}, 0, ModePlaying, false, true, true, true, true, false},
      {"last, no repeat", {"/a", "/b"}, 1, ModePlaying, false, true, true, true, false, true},
      {"last, Repeat All", {"/a", "/b"}, 1, ModePlaying, true, true, true, true, true, true},
      {"paused", {"/a", "/b"}, 0, ModePaused, true, true, true, false, true, false},
      {"stopped", {"/a", "/b"}, 1, ModeStopped, false, true, true, false, false, true},
  };
  // clang-format on
  for (const Case& c : cases) {
    engine().ClearPlaylist();
    device.mode = media::ModeNotReady;
    engine().AddFiles(c.list);
    engine().RepeatAll = c.repeatAll;
    if (c.entry >= 0) {
      engine().PlayIndex(c.entry);
      device.mode = c.mode;
    }
    EXPECT_EQ(p().canPlay(), c.play) << c.name;
    EXPECT_EQ(p().canPause(), c.pause) << c.name;
    EXPECT_EQ(p().canSeek(), c.seek) << c.name;
    EXPECT_EQ(p().canGoNext(), c.next) << c.name;
    EXPECT_EQ(p().canGoPrevious(), c.previous) << c.name;
  }
  // State from the last row (stopped at the last entry, no Repeat All): Repeat One alone makes
  // Next possible.
  engine().RepeatOne = true;
  EXPECT_TRUE(p().canGoNext()) << "Repeat One opens the entry again";
  // Playing but with zero length, there is nowhere to seek.
  device.length = 0;
  device.mode = ModePlaying;
  EXPECT_FALSE(p().canSeek()) << "no length to seek in";
}

// A seek sends Seek then Play and one seek notice. A negative target is ignored. Seeking to the
// length ends the entry, so under the starting Repeat All the next one plays.
TEST_F(PlayerTest, SeeksStayWithinTheEntryAndItsEndEndsIt) {
  playEntry(0);
  p().seekTo(3500);
  EXPECT_EQ(device.commands(), (std::vector<std::string>{"Seek 3500", "Play"}));
  EXPECT_EQ(seeks, 1);
  EXPECT_EQ(p().positionMs(), 3500);
  p().seekTo(-1);
  EXPECT_EQ(device.position, 3500);
  p().seekTo(5000);
  EXPECT_EQ(device.FileName, "/m/b.mp3") << "at its end the entry ends: the next plays";
  EXPECT_EQ(device.mode, ModePlaying);

  // Without Repeat All, ending the last entry stops the list and rewinds to 0.
  engine().RepeatAll = false;
  playEntry(2);
  p().seekTo(5000);
  EXPECT_EQ(device.mode, ModeStopped) << "the last entry ends and the list stops";
  EXPECT_EQ(device.position, 0);

  playEntry(0);
  p().pause();
  device.calls.clear();
  // While paused, seekTo does nothing, just as the seek bar does.
  p().seekTo(1000);
  EXPECT_TRUE(device.commands().empty()) << "paused: nothing, as the seek bar";
}

TEST_F(PlayerTest, VolumeIsReadAndWrittenOnlyWhileTheDeviceAnswers) {
  // Per this test's packing, the left level sits at bit 8 and the right at bit 24. The timer tick
  // reads them and reports the mean, (200+100)/2 = 150.
  wave.devices[0].volume = (200u << 8) | (100u << 24);  // left 200, right 100: the mean shows
  head->postimerTimer();
  EXPECT_EQ(p().volumeLevel(), 150);
  EXPECT_EQ(changes, 1);
  head->postimerTimer();
  // A tick reading the same volume sends no change notice.
  EXPECT_EQ(changes, 1) << "an unchanged volume tells nothing";
  EXPECT_TRUE(p().setVolumeLevel(64));
  // A level is written to both channels in the same packing.
  EXPECT_EQ(wave.writes.back(), (64u << 8) | (64u << 24));

  // A failing device reads as no level, counts as one change, and refuses writes without touching
  // the device.
  wave.failing = true;
  head->postimerTimer();
  EXPECT_EQ(p().volumeLevel(), std::nullopt);
  EXPECT_EQ(changes, 2) << "the loss of the device is a change";
  size_t written = wave.writes.size();
  EXPECT_FALSE(p().setVolumeLevel(10));
  EXPECT_EQ(wave.writes.size(), written);
}

// The three loaded entries plus two new ones make five. The first new file, at index 3, is
// selected even though it fails to open, and no box shows. A path holding a non-UTF-8 byte is kept
// as given.
TEST_F(PlayerTest, OpenFilesAddsAllAtTheEndAndPlaysTheFirst) {
  device.failingFiles.insert("/new/x.wav");
  p().openFiles({"/new/x.wav", "/new/odd name\xff.mp3"});
  ASSERT_EQ(engine().Paths().size(), 5u);
  EXPECT_EQ(std::string(engine().Paths()[4]), "/new/odd name\xff.mp3");
  EXPECT_EQ(head->list.itemIndex(), 3);
  EXPECT_TRUE(platform.errors().empty()) << "a file that fails to open shows no box";
  device.failingFiles.clear();
  p().openFiles({"/new/y.wav"});
  EXPECT_EQ(device.FileName, "/new/y.wav");
  EXPECT_EQ(p().playback(), Playback::Playing);
}

TEST_F(PlayerTest, TheHookTellsOfChangesWhereverTheyHappen) {
  // Each route must notify the watchers at least once.
  const std::pair<const char*, std::function<void()>> routes[] = {
      {"the Play zone", [this] { click(head->playbut); }},
      {"the Pause zone", [this] { click(head->pausebut); }},
      {"a menu toggle", [this] { chooseOption("Shuffle1"); }},
      {"a list edit", [this] { engine().AddFiles(std::vector<std::string>{"/m/d.mp3"}); }},
      {"a deletion", [this] { head->deleteitemExecute(); }},
      {"the entry's end",
       [this] {
         // The device reaches the end, stops, and reports: the entry's own end.
         device.position = device.length;
         device.mode = ModeStopped;
         device.fireNotify();
       }},
      {"a length the file corrects",
       [this] {
         // A changed length is noticed only on the timer tick.
         device.length = 6200;
         head->postimerTimer();
       }},
  };
  for (const auto& [route, act] : routes) {
    changes = 0;
    act();
    EXPECT_GT(changes, 0) << route;
  }
  changes = 0;
  // A tick with the length unchanged, and showing the list, must send nothing.
  head->postimerTimer();
  head->showlistExecute();
  EXPECT_EQ(changes, 0) << "a tick of the same length and showing the list change nothing";
}

TEST_F(PlayerTest, EveryWatcherIsToldUntilItsWatchEnds) {
  int second = 0;
  // A second watcher with no seek callback. Both must count the same changes until its Watch is
  // reset.
  std::optional<head::Player::Watch> other = p().watch({[&] { ++second; }, nullptr});
  click(head->playbut);
  EXPECT_GT(changes, 0);
  EXPECT_EQ(second, changes) << "both watchers hear every change";
  other.reset();
  int before = second;
  click(head->pausebut);
  EXPECT_EQ(second, before) << "a watch that ended hears nothing";
  // The remaining watcher still hears seeks.
  head->seekPlaying(1000);
  EXPECT_GT(seeks, 0);
}

// What each start is told, in the order the answers came.
struct Answers {
  // Returns a callback that records each answer with the start's name, in the order answers
  // arrive.
  head::HandOverAnswered to(std::string start) {
    return
        [this, start](head::HandOverAnswer answer) { told.emplace_back(start, std::move(answer)); };
  }
  std::vector<std::pair<std::string, head::HandOverAnswer>> told;
};

using Outcome = head::HandOverAnswer::Outcome;

// Other starts' files wait for the start's own and for any box, then come
// in the order they were given, the last start's first file playing. Each
// start is answered once: when its files are in, or at once while a box
// keeps them waiting.
TEST_F(PlayerTest, HandOversWaitUntilThePlayerIsFreeAndComeInOrder) {
  // Each file begins with a WAV header, so the content check accepts it.
  std::vector<std::string> files;
  for (const char* name : {"x.wav", "y.wav", "z.wav"}) {
    files.push_back(folder + "/" + name);
    writeFile(files.back(), kWaveHead);
  }
  Answers answers;
  ASSERT_TRUE(p().handOver({files[0]}, {"token-1", ""}, answers.to("first")));
  // Before playerStarted nothing is taken and the hand-over gets no answer yet.
  p().takeHandOvers();
  EXPECT_EQ(engine().Paths().size(), 3u) << "nothing is taken before the start is done";
  EXPECT_TRUE(answers.told.empty()) << "the start waits for its answer meanwhile";
  // Ending the start takes the waiting file, answers Added, plays it, and raises the window once
  // with the given token.
  head->playerStarted();
  ASSERT_EQ(engine().Paths().size(), 4u);
  ASSERT_EQ(answers.told.size(), 1u);
  EXPECT_EQ(answers.told[0].second.outcome, Outcome::Added);
  EXPECT_TRUE(answers.told[0].second.refused.empty());
  EXPECT_EQ(device.FileName, files[0]);
  ASSERT_EQ(platform.raises.size(), 1u);
  EXPECT_EQ(platform.raises[0].token, "token-1");

  // Runs while the box from the Options click is open. Hand-overs made then are answered Later at
  // once, and their files wait.
  platform.whileModal = [&] {
    EXPECT_TRUE(p().busy());
    p().handOver({files[1]}, {}, answers.to("second"));
    p().handOver({}, {"", "id_TIME5"}, answers.to("third"));
    p().handOver({files[2], files[0]}, {"token-3", ""}, answers.to("fourth"));
    p().takeHandOvers();
    EXPECT_EQ(engine().Paths().size(), 4u) << "a box is open: the files wait";
  };
  click(head->optionsmnu);
  platform.whileModal = nullptr;
  EXPECT_FALSE(p().busy());
  // When the boxes close, the waiting files are appended in the order given: y, then z and x from
  // the fourth start, whose z plays. The third start brought no files. A single raise uses the
  // last token.
  platform.modalsClosed();
  ASSERT_EQ(engine().Paths().size(), 7u);
  EXPECT_EQ(std::string(engine().Paths()[4]), files[1]);
  EXPECT_EQ(std::string(engine().Paths()[5]), files[2]);
  EXPECT_EQ(std::string(engine().Paths()[6]), files[0]);
  EXPECT_EQ(device.FileName, files[2]) << "the last start's first file plays";
  ASSERT_EQ(platform.raises.size(), 2u) << "one raise for the starts that waited";
  EXPECT_EQ(platform.raises[1].token, "token-3");
  EXPECT_TRUE(platform.errors().empty());
  // Starts answered Later are not answered again when their files are taken.
  ASSERT_EQ(answers.told.size(), 4u) << "told once each, at once, not again when taken";
  for (size_t i = 1; i < 4; ++i) EXPECT_EQ(answers.told[i].second.outcome, Outcome::Later);
  EXPECT_EQ(answers.told[3].first, "fourth");
}

TEST_F(PlayerTest, AHandOverIsToldWhatWasRefusedAndWhetherAnythingWasAdded) {
  const std::string wav = folder + "/x.wav", notes = folder + "/notes.txt",
                    list = folder + "/list.m3u";
  writeFile(wav, kWaveHead);
  writeFile(notes, "no sound\n");
  writeFile(list, "C:\\x.mp3\n" + wav + "\n");
  head->playerStarted();
  Answers answers;
  p().handOver({"file://" + notes, wav, list}, {}, answers.to("mixed"));
  p().handOver({notes}, {}, answers.to("nothing"));
  p().handOver({}, {}, answers.to("raise only"));
  EXPECT_TRUE(answers.told.empty()) << "told once the files are taken, not when they come";
  p().takeHandOvers();
  ASSERT_EQ(answers.told.size(), 3u);
  const head::HandOverAnswer& mixed = answers.told[0].second;
  EXPECT_EQ(mixed.outcome, Outcome::Added);
  EXPECT_EQ(mixed.refused, (std::vector<DesktopRefusal>{
                               {0, "file://" + notes, "not a media file or a playlist", true},
                               {2, list, "C:\\x.mp3: a Windows drive", false}}));
  EXPECT_EQ(answers.told[1].second.outcome, Outcome::NothingAdded);
  EXPECT_EQ(answers.told[1].second.refused.size(), 1u);
  EXPECT_EQ(answers.told[2].second.outcome, Outcome::NothingAdded);
  EXPECT_TRUE(answers.told[2].second.refused.empty());
  EXPECT_EQ(engine().Paths().size(), 5u) << "x.wav twice: given and listed";
}

// As in the program, the files are read off the window's thread; the close
// takes what they hold before it writes the list.
TEST_F(PlayerTest, FilesWaitingAtTheCloseAreSavedAndLaterOnesRefused) {
  // Callbacks posted to this loop are dropped, so only the close itself can take files still being
  // read.
  head->readPlaylistsWith([](std::function<void()>) {});  // the loop runs no more
  const std::string file = folder + "/late.wav";
  writeFile(file, kWaveHead);
  Answers answers;
  // The start has not ended, so the file waits for the close.
  ASSERT_TRUE(p().handOver({file}, {}, answers.to("late")));  // the start is not done yet
  // The close takes the waiting file, answers Added, and writes the file into cur.lst.
  head->FormClose();
  ASSERT_EQ(answers.told.size(), 1u);
  EXPECT_EQ(answers.told[0].second.outcome, Outcome::Added);
  std::ifstream saved(folder + "/cur.lst", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find(file), std::string::npos) << text;
  // After the close, hand-overs are refused.
  EXPECT_FALSE(p().handOver({file}, {})) << "a closing player takes no more";
}

TEST_F(PlayerTest, TooManyWaitingFilesAreRefusedAndKeepNothing) {
  // Exactly kMostItemsWaiting items are accepted; one more waiting item is refused.
  std::vector<std::string> many(head::HeadPlayer::kMostItemsWaiting, "/m/a.mp3");
  EXPECT_TRUE(p().handOver(many, {}));
  EXPECT_FALSE(p().handOver({"/m/b.mp3"}, {}));
}

}  // namespace

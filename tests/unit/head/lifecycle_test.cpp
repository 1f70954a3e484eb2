/*
 * Checks the head window's life from creation to close, over the HeadTest fixture's scripted
 * platform, host, device and wave objects. Creation reads the playlist autosaved as cur.lst beside
 * the executable and shows the window collapsed. Close writes the list back as CRLF lines and
 * keeps as cur.lst.bak whatever that write would otherwise lose: bytes the start could not read,
 * or a list another player saved meanwhile. Each test writes or removes cur.lst before create(),
 * then judges close() by the files on disk. One test ends a playlist read under way through a
 * queue it runs by hand, so the list is taken exactly once.
 */
#include <chrono>
#include <mutex>
#include <thread>

#include "head_fixture.h"

namespace {

// List lines are numbered from 1 and show only the file name, so row index 1 reads "2. b.wav".
TEST_F(HeadTest, CreationCollapsesTheWindowAndRestoresTheAutosavedPlaylist) {
  // CRLF-separated entries, the same form the close writes back.
  writeFile(folder + "/cur.lst", "/a.mp3\r\n/b.wav\r\n");
  create();
  EXPECT_EQ(head->bounds(), (forms::Rect{444, 5, 340, 142}));
  EXPECT_EQ(head->list.count(), 2);
  EXPECT_EQ(head->list.line(1), "2. b.wav");
  // A list read in full opens without any box.
  EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(HeadTest, TheFirstStartReportsTheMissingPlaylistOnceAndCloseWritesIt) {
  // With no cur.lst, the start reports one read error in a box and begins with an empty list.
  std::filesystem::remove(folder + "/cur.lst");
  create();
  EXPECT_EQ(platform.errors(), std::vector<std::string>{"Error reading playlist"});
  EXPECT_EQ(head->list.count(), 0);
  // The close still writes cur.lst, here empty, and counts one host close.
  head->close();
  EXPECT_EQ(host.closedCount, 1);
  EXPECT_TRUE(std::filesystem::exists(folder + "/cur.lst"));
  EXPECT_EQ(readFile(folder + "/cur.lst"), "");
  EXPECT_FALSE(std::filesystem::exists(folder + "/cur.lst.bak")) << "there was nothing to keep";
  // The engine pointer is cleared at close; the test at 92 relies on this for late device reports.
  EXPECT_EQ(head->Engine, nullptr);
}

TEST_F(HeadTest, WhatTheStartCouldNotReadIsKeptAsABackupAtClose) {
  using namespace std::string_literals;
  // Each case gives cur.lst's bytes at the start, what the close must leave in cur.lst, and
  // whether the start's bytes must survive in cur.lst.bak.
  struct Case {
    const char* name;
    std::string bytes;    // of cur.lst at the start
    std::string written;  // cur.lst after the close
    bool backup;
  } cases[] = {
      {"read whole", "/a.mp3\r\n", "/a.mp3\r\n", false},
      {"cut at a zero", "/a.mp3\r\n/b\0/c.mp3\r\n"s, "/a.mp3\r\n/b\r\n", true},
      {"a zero first", "\0/a.mp3\r\n"s, "", true},
  };
  // Worked case "cut at a zero": the read stops at the zero byte and keeps "/a.mp3" and "/b". The
  // close writes those two lines with CRLF, and because the start did not read the whole file, the
  // original bytes go to cur.lst.bak.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case removes the previous case's backup, so the check at 53 sees only this case's file.
    std::filesystem::remove(folder + "/cur.lst.bak");
    writeFile(folder + "/cur.lst", c.bytes);
    platform.boxes.clear();
    create();
    // A list cut short opens silently, unlike a missing file at 22.
    EXPECT_TRUE(platform.boxes.empty());
    head->close();
    EXPECT_EQ(readFile(folder + "/cur.lst"), c.written);
    EXPECT_EQ(std::filesystem::exists(folder + "/cur.lst.bak"), c.backup);
    if (c.backup) {
      EXPECT_EQ(readFile(folder + "/cur.lst.bak"), c.bytes);
    }
  }
}

// Two players from one folder: the one that closes last keeps the other's
// list as cur.lst.bak instead of writing over it unseen.
TEST_F(HeadTest, ACloseKeepsTheListAnotherPlayerSavedMeanwhileAsABackup) {
  // Whether cur.lst existed when this player started.
  struct Case {
    const char* name;
    bool existsAtStart;
  } cases[] = {{"over a list read at the start", true}, {"where the start found none", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(folder + "/cur.lst.bak");
    std::filesystem::remove(folder + "/cur.lst");
    if (c.existsAtStart) writeFile(folder + "/cur.lst", "/a.mp3\r\n");
    create();
    // Gives this player's list an entry the file does not hold.
    engine().AddFiles(std::vector<std::string>{"/mine.mp3"});
    // Another player overwrites cur.lst between this start and this close. The close must keep
    // those bytes in cur.lst.bak, then write its own list: "/a.mp3" and "/mine.mp3", or only
    // "/mine.mp3" where the start found no file.
    writeFile(folder + "/cur.lst", "/a.mp3\r\n/theirs.mp3\r\n");  // the other player's close
    head->close();
    EXPECT_EQ(readFile(folder + "/cur.lst.bak"), "/a.mp3\r\n/theirs.mp3\r\n");
    EXPECT_EQ(readFile(folder + "/cur.lst"),
              c.existsAtStart ? "/a.mp3\r\n/mine.mp3\r\n" : "/mine.mp3\r\n");
  }
}

TEST_F(HeadTest, TheAutosaveLivesBesideTheExecutableNotInTheWorkingFolder) {
  writeFile(folder + "/cur.lst", "/x.mp3");
  auto previous = std::filesystem::current_path();
  // Moving the working folder to "/" during create() shows that the path comes from the
  // executable's folder. It is restored before the checks so later tests are unaffected.
  std::filesystem::current_path("/");
  create();
  std::filesystem::current_path(previous);
  EXPECT_EQ(head->AutosavePath(), folder + "/cur.lst");
  EXPECT_EQ(head->list.count(), 1);
}

TEST_F(HeadTest, CloseWhilePlayingWritesFirstAndNoLaterReportReachesTheEngine) {
  writeFile(folder + "/cur.lst", "/a.mp3\n/b.mp3\n");
  create();
  engine().PlayIndex(0);
  // Stopped with position equal to length: the device reports that entry 0 has run out.
  device.mode = media::ModeStopped;
  device.position = device.length = 10;  // the entry has just run out
  head->close();
  // The close writes before anything else. The LF-separated input comes back as CRLF.
  EXPECT_EQ(readFile(folder + "/cur.lst"), "/a.mp3\r\n/b.mp3\r\n");
  // Calls are cleared so that any command the late report causes would show at 102.
  device.calls.clear();
  // A device report arriving after the close finds no engine, so nothing advances to the next
  // entry.
  device.fireNotify();
  EXPECT_TRUE(device.calls.empty()) << "the report found no engine to advance";
  EXPECT_EQ(device.mode, media::ModeStopped) << "the device itself is left alone";
}

// A long list's read under way lets the window show before the list is
// taken. Whatever comes first then (a press, the read's own end, the close)
// takes the list as read, once, and a press acts on it.
TEST_F(HeadTest, TheListOfAReadUnderWayIsTakenBeforeAnythingActsOnIt) {
  using Clock = std::chrono::steady_clock;
  // The three things that may take the list once the read has ended.
  enum class First { Press, ReadsEnd, Close };
  for (First first : {First::Press, First::ReadsEnd, First::Close}) {
    SCOPED_TRACE(static_cast<int>(first));
    std::mutex mutex;
    // The window thread's queue. The read's end may be posted from another thread, hence the
    // mutex.
    std::vector<std::function<void()>> posted;  // the window thread's queue
    auto post = [&](std::function<void()> f) {
      std::lock_guard<std::mutex> lock(mutex);
      posted.push_back(std::move(f));
    };
    // Takes the whole batch under the lock and runs it outside the lock, so a callback can post
    // again without deadlock. It returns after the first non-empty batch, or after ten seconds of
    // polling every millisecond.
    auto runPosted = [&] {
      const auto by = Clock::now() + std::chrono::seconds(10);
      for (;;) {
        std::vector<std::function<void()>> now;
        {
          std::lock_guard<std::mutex> lock(mutex);
          now.swap(posted);
        }
        for (auto& f : now) f();
        if (!now.empty() || Clock::now() > by) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    };
    autosave::PendingStartRead read;
    // The read is marked under way before the head exists, so FormCreate finds no list yet and
    // shows the window collapsed and empty.
    read.underWay();
    head = std::make_unique<THeadForm>(platform, device, wave, instruction,
                                       autosave::BegunStart{folder + "/", read});
    head->setHost(&host);
    // Routes the read's end through this hand-run queue instead of the window's own loop.
    head->readPlaylistsWith(post);
    head->FormCreate();
    EXPECT_EQ(head->bounds().height, THeadForm::kCollapsedHeight);
    EXPECT_EQ(head->list.count(), 0) << "the window shows before the list is taken";

    autosave::StartRead ended;
    ended.answered = true;
    ended.file = {PlaylistRead::Whole, {"/music/a.mp3", "/music/b.mp3"}, {}};
    // The stamp is taken from cur.lst as it stands now, so the close sees no other writer and
    // makes no backup at 157.
    ended.savedAsRead = FileStamp::ofPath(folder + "/cur.lst");  // as the read found it
    read.end(std::move(ended));
    if (first == First::Press) {
      // The press comes before the queue runs, so the press itself must take the list before Play
      // picks a.mp3.
      click(head->playbut);
      EXPECT_EQ(device.FileName, "/music/a.mp3") << "Play acted on the list as read";
    }
    if (first == First::Close) head->close();
    // In the Close case the window has already closed; the posted end must then do nothing.
    runPosted();  // the read's end told to the window: it takes the list if nothing did
    EXPECT_TRUE(platform.boxes.empty());
    if (first == First::Close) {
      EXPECT_EQ(readFile(folder + "/cur.lst"), "/music/a.mp3\r\n/music/b.mp3\r\n");
      EXPECT_FALSE(std::filesystem::exists(folder + "/cur.lst.bak"));
      continue;
    }
    // Two rows, not four: if a press already took the list, the posted end did not add it again.
    EXPECT_EQ(head->list.count(), 2) << "taken once";
    EXPECT_EQ(head->list.line(1), "2. b.mp3");
    head->close();
  }
}

// VolumeDevice is the index of the first wave device whose capabilities include WAVECAPS_VOLUME,
// or -1 if none has it. In the last case, index 2 is chosen: index 1's bits 1|2 do not count, and
// the second device with the bit comes too late.
TEST_F(HeadTest, TheVolumeDeviceIsTheFirstThatControlsVolume) {
  struct Case {
    std::vector<uint32_t> supports;
    int32_t chosen;
  } cases[] = {
      {{}, -1},
      {{0}, -1},
      {{volume::WAVECAPS_VOLUME}, 0},
      {{0, 1 | 2, volume::WAVECAPS_VOLUME | 1, volume::WAVECAPS_VOLUME}, 2},
  };
  for (const Case& c : cases) {
    wave.devices.clear();
    for (uint32_t s : c.supports) wave.devices.push_back({s, 0});
    // create() rebuilds the head for each case, so the choice is made at creation from the devices
    // listed then.
    create();
    EXPECT_EQ(head->VolumeDevice, c.chosen) << c.supports.size() << " devices";
  }
}

}  // namespace

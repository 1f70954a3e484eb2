#include "head/autosave_read.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "advplayer/temp_dir.h"

namespace {

using autosave::Surroundings;
using Clock = std::chrono::steady_clock;
using Progress = autosave::PendingStartRead::Progress;
using namespace std::chrono_literals;

// A read-only copy: its folder has a cur.lst it may read, the data folder is
// where its saves go.
Surroundings readOnlyCopy(const TempDir& temp) {
  Surroundings s;
  s.executableFolder = temp / "medium/";
  s.mayReadBeside = true;
  s.xdgDataHome = temp / "data";
  return s;
}

TEST(AutosaveRead, TheStartLooksForASavedListBeforeReadingTheCopysOwn) {
  TempDir temp;
  std::filesystem::create_directories(temp / "medium");
  std::filesystem::create_directories(temp / "data/orvane");
  writeBytes(temp / "medium/cur.lst", "/beside.mp3\r\n");
  const std::string saved = temp / "data/orvane/cur.lst";

  autosave::StartRead first = autosave::readForStart(readOnlyCopy(temp));
  ASSERT_EQ(first.file.read, PlaylistRead::Whole);
  EXPECT_EQ(first.file.paths.size(), 1u);
  EXPECT_EQ(first.file.paths[0], "/beside.mp3");
  EXPECT_FALSE(first.savedAsRead.exists) << "the saves' folder had no cur.lst";

  writeBytes(saved, "/saved/a.mp3\r\n/saved/b.mp3\r\n");
  autosave::StartRead later = autosave::readForStart(readOnlyCopy(temp));
  ASSERT_EQ(later.file.read, PlaylistRead::Whole);
  EXPECT_EQ(later.file.paths.size(), 2u);
  EXPECT_EQ(later.savedAsRead, FileStamp::ofPath(saved));
  EXPECT_TRUE(later.answered);
}

bool holdsOpen(const std::string& path) {
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code gone;
    if (std::filesystem::read_symlink(fd.path(), gone) == path) return true;
  }
  return false;
}

// cur.lst locked by another program for longer than the window waits: the
// start goes on unread, as over a file it could not read, and the read that
// ends once the lock is let go is dropped.
TEST(AutosaveRead, AReadThatOutlastsTheWaitLeavesTheStartUnread) {
  TempDir temp;
  const std::string list = temp / "cur.lst";
  writeBytes(list, "/a.mp3\r\n/b.mp3\r\n");
  Surroundings beside;
  beside.executableFolder = temp.path() + "/";
  beside.mayWriteBeside = true;

  const int holder = ::open(list.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  autosave::PendingStartRead read = autosave::startReadForStart(beside);
  EXPECT_EQ(read.wait(Clock::now(), 50ms, true), Progress::Opening)
      << "a locked cur.lst is no read under way: the window waits for it";
  autosave::StartRead start = read.result(Clock::now(), 50ms);
  EXPECT_FALSE(start.answered);
  EXPECT_EQ(start.file.read, PlaylistRead::Failed);
  EXPECT_TRUE(leftBytesUnread(start.file.read));
  EXPECT_EQ(start.file.paths.size(), 0u);
  EXPECT_FALSE(start.savedAsRead.exists);
  for (int tries = 0; !holdsOpen(list) && tries < 500; ++tries) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(holdsOpen(list)) << "the read still waits for the lock";
  ::close(holder);

  // The late read lets go of the file by itself, touching nothing of the caller's.
  for (int tries = 0; holdsOpen(list) && tries < 500; ++tries) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(holdsOpen(list));

  autosave::PendingStartRead again = autosave::startReadForStart(beside);
  autosave::StartRead unlocked = again.result(Clock::now(), 5s);
  EXPECT_TRUE(unlocked.answered);
  EXPECT_EQ(unlocked.file.paths.size(), 2u);
  EXPECT_EQ(unlocked.savedAsRead, FileStamp::ofPath(list));
}

// Only a read that goes on past the first piece of its file lets the window
// show before it ends: everything that can fail at once (no file, a locked
// or unreadable one) has been met before, so its box comes first.
TEST(AutosaveRead, OnlyALongReadTellsThatItIsUnderWayThenAsItGoesOn) {
  struct Case {
    const char* name;
    size_t lines;  // of 64 bytes, 2,048 to a piece read; none: no cur.lst at all
    int told;      // once past the first piece, then once for each further piece
  } cases[] = {{"no cur.lst", 0, 0},
               {"one line", 1, 0},
               {"one piece exactly", 2048, 0},
               {"a line more", 2049, 2},
               {"ten pieces", 20480, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir temp;
    if (c.lines > 0) {
      std::string text;
      for (size_t i = 0; i < c.lines; ++i)
        text += "/home/listener/Music/Some Artist/" + std::string(25, 'x') + ".mp3\r\n";
      writeBytes(temp / "cur.lst", text);
    }
    Surroundings beside;
    beside.executableFolder = temp.path() + "/";
    beside.mayWriteBeside = true;
    int told = 0;
    autosave::StartRead start = autosave::readForStart(beside, [&] { ++told; });
    EXPECT_EQ(told, c.told);
    EXPECT_EQ(start.file.paths.size(), c.lines);
  }
}

// A read that keeps answering is waited for however long it takes (a slow
// disk); one that stops answering, for the patience after its last answer.
TEST(AutosaveRead, TheWindowWaitsForAReadAsLongAsItKeepsAnswering) {
  autosave::PendingStartRead silent;
  const Clock::time_point longAgo = Clock::now() - 10s;
  EXPECT_FALSE(silent.result(longAgo, 200ms).answered);
  silent.underWay();  // a piece answered just now
  const Clock::time_point before = Clock::now();
  EXPECT_FALSE(silent.result(longAgo, 200ms).answered);
  EXPECT_GE(Clock::now() - before, 190ms) << "the answer just now moved the wait on";

  autosave::PendingStartRead answering;
  std::thread reader([answering]() mutable {
    for (int piece = 0; piece < 30; ++piece) {
      std::this_thread::sleep_for(20ms);
      answering.underWay();
    }
    autosave::StartRead read;
    read.answered = true;
    answering.end(std::move(read));
  });
  EXPECT_TRUE(answering.result(Clock::now(), 400ms).answered)
      << "a read longer than the patience, answering all along";
  reader.join();
}

}  // namespace

// Loading and saving playlist files on a real file system, and every way
// that can fail. Root passes permission checks, so what only an ordinary
// user would meet runs in a child process that has given root up, and a
// read-only or full disk is a small tmpfs mounted for the test.
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine_fixture.h"
#include "temp_dir.h"

namespace {

using Lines = std::vector<std::string>;
using namespace std::string_literals;
// What an existing file holds before a save; failed saves must leave exactly these bytes.
const std::string kOld = "/old/one.mp3\r\n";

std::string folderOf(const std::string& path) {
  // Everything before the last slash; each path given here contains one.
  return path.substr(0, path.rfind('/'));
}

// Runs `action` as the unprivileged user "nobody" and tells whether it
// returned true.
bool asOrdinaryUser(const std::function<bool()>& action) {
  // Without root, permission checks already apply, so the action runs in this process.
  if (geteuid() != 0) return action();
  // The child works on its own copy of the fixture, so only its exit status reports back; its
  // changes to the engine or fakes never reach the parent.
  pid_t child = fork();
  if (child == 0) {
    // Supplementary groups are dropped first, then the gid, then the uid, because after setuid the
    // process could no longer change its groups. 65534 is nobody's uid and gid.
    bool dropped = setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
    // _exit keeps the child from running exit handlers and the framework's teardown.
    _exit(dropped && action() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child killed by a signal counts as false.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class Tmpfs {
 public:
  Tmpfs(const std::string& folder, std::string options)
      : folder_(folder), options_(std::move(options)) {
    // A failing mkdir is ignored; an existing folder is fine.
    mkdir(folder.c_str(), 0755);
    // Mounting needs privilege; when it fails, mounted_ stays false and the tests that need it
    // skip.
    mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", 0, options_.c_str()) == 0;
  }
  ~Tmpfs() {
    // MNT_DETACH unmounts even while files there are still open.
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  bool makeReadOnly() {
    // The remount keeps the same options, so the size limit stays while writes are refused.
    return mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, options_.c_str()) == 0;
  }

 private:
  std::string folder_;
  std::string options_;
  bool mounted_;
};

// Another program's lock: flock locks belong to an open file, so a second
// open of the same file conflicts as another process would.
class ForeignLock {
 public:
  // This descriptor is opened apart from any the engine opens, so its lock conflicts with theirs.
  ForeignLock(const std::string& path, int operation) : fd_(open(path.c_str(), O_RDONLY)) {
    // LOCK_NB makes a conflicting lock fail at once instead of hanging the test.
    EXPECT_EQ(flock(fd_, operation | LOCK_NB), 0);
  }
  ~ForeignLock() { close(fd_); }

 private:
  int fd_;
};

// Another program that holds a lock on a file for a while: a child process
// takes it (flock, or a POSIX record lock as lockf takes it), says so, and
// keeps it until `holdFor` has passed or the test is over.
class LockingProcess {
 public:
  enum Kind { Flock, RecordLock };
  LockingProcess(const std::string& path, Kind kind, std::chrono::milliseconds holdFor) {
    int ready[2];
    // The pipe tells the parent when the child has its lock, so the test never races ahead of it.
    EXPECT_EQ(pipe(ready), 0);
    child_ = fork();
    if (child_ == 0) {
      // Opened for writing because lockf's exclusive lock needs a writable descriptor.
      int fd = open(path.c_str(), O_RDWR);
      bool locked = kind == Flock ? flock(fd, LOCK_EX) == 0 : lockf(fd, F_LOCK, 0) == 0;
      char said = locked ? '1' : '0';
      if (write(ready[1], &said, 1) != 1) _exit(1);
      // The child then only sleeps, holding the lock until it exits or is killed.
      usleep(static_cast<useconds_t>(holdFor.count() * 1000));
      _exit(0);
    }
    // The parent drops its write end; only the child writes.
    close(ready[1]);
    char said = 0;
    // Blocks until the child has tried the lock.
    EXPECT_EQ(read(ready[0], &said, 1), 1);
    EXPECT_EQ(said, '1') << "the child took no lock";
    close(ready[0]);
  }
  ~LockingProcess() {
    // SIGKILL ends a child still holding its lock, its locks go with it, and waitpid reaps it.
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }

 private:
  pid_t child_;
};

ino_t inodeOf(const std::string& path) {
  struct stat st;
  // 0 when the path cannot be stat'ed.
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

void makeOld(const std::string& path) {
  // UTIME_OMIT leaves the access time alone, and the modification time is set an hour back. The
  // leftover test relies on this to tell old temporary files from one written now.
  struct timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) - 3600, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// How many of this process's descriptors are open on `path`.
int opensOf(const std::string& path) {
  int opens = 0;
  // Each entry of /proc/self/fd is a link to what that descriptor has open.
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    // A descriptor that closes during the scan yields an error code and an empty path, not an
    // exception.
    std::error_code gone;
    if (std::filesystem::read_symlink(fd.path(), gone) == path) ++opens;
  }
  return opens;
}

class PlaylistFileTest : public EngineTest {
 protected:
  // A save in place keeps its journal in the user's data folder where it
  // cannot lie beside the file: here a folder of the test's own, which the
  // ordinary user may write too.
  void SetUp() override {
    // Every test starts with the single entry /m/a.mp3.
    engine.AddFiles(Lines{"/m/a.mp3"});
    // 01777 lets anyone write here, and the sticky bit keeps users from removing each other's
    // files, so the nobody child can keep its journal here too.
    chmod(dataFolder.path().c_str(), 01777);
    // The engine finds this folder through the XDG data variable.
    setenv("XDG_DATA_HOME", dataFolder.path().c_str(), 1);
  }
  void TearDown() override { unsetenv("XDG_DATA_HOME"); }

  void expectReadError() {
    // A failed load shows exactly one error box and leaves the playlist as it was.
    EXPECT_EQ(
        platform.boxes,
        (std::vector<FakePlatform::Box>{{FakePlatform::Box::Error, "Error reading playlist"}}));
    EXPECT_EQ(paths(), Lines{"/m/a.mp3"});
    EXPECT_EQ(list.count(), 1);
  }
  bool sawOnlySaveFailure(const std::string& path) const {
    // The message holds the path exactly as it was given, so callers pass the same string.
    return platform.boxes == std::vector<FakePlatform::Box>{{FakePlatform::Box::Message,
                                                             "Не могу сохранить плейлист " + path}};
  }

  TempDir dir;
  TempDir dataFolder;
};

TEST_F(PlaylistFileTest, LoadAppendsTheEntriesAndRedrawsTheList) {
  // Three endings are mixed: CRLF, a bare CR and a bare LF each end an entry.
  writeBytes(dir / "mixed.lst", "/x/b.mp3\r\n/x/c.mp3\r/x/d.mp3\n");
  // The selection must stay on the first line through the load.
  list.setItemIndex(0);
  engine.LoadPlaylist(dir / "mixed.lst");
  EXPECT_EQ(paths(), (Lines{"/m/a.mp3", "/x/b.mp3", "/x/c.mp3", "/x/d.mp3"}));
  EXPECT_EQ(lines(), (Lines{"1. a.mp3", "2. b.mp3", "3. c.mp3", "4. d.mp3"}));
  EXPECT_EQ(list.itemIndex(), 0);
  engine.LoadPlaylist(dir / "mixed.lst");
  // Loading again appends the same entries once more: 4 + 3 = 7.
  EXPECT_EQ(engine.Paths().size(), 7u);
  EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(PlaylistFileTest, LoadFailsOnAnythingButAReadableUnlockedFile) {
  struct Case {
    const char* name;
    std::function<std::string()> prepare;  // returns the path to load
  };
  // Declared outside the cases, so the lock lives until the loop ends.
  std::optional<ForeignLock> lock;
  const Case cases[] = {
      {"missing", [&] { return dir / "missing.lst"; }},
      {"directory",
       [&] {
         mkdir((dir / "folder.lst").c_str(), 0755);
         return dir / "folder.lst";
       }},
      {"through a file",
       [&] {
         writeBytes(dir / "plain", "x\r\n");
         // This path runs through a regular file as if it were a folder.
         return dir / "plain/x.lst";
       }},
      {"pipe",
       [&] {
         // Opening a FIFO for reading blocks until a writer comes, so the load must refuse it
         // rather than hang.
         mkfifo((dir / "pipe.lst").c_str(), 0644);
         return dir / "pipe.lst";
       }},
      {"locked by a writer",
       [&] {
         writeBytes(dir / "locked.lst", "/x/b.mp3\r\n");
         // The exclusive lock is held on a second descriptor, as another program would hold it.
         lock.emplace(dir / "locked.lst", LOCK_EX);
         return dir / "locked.lst";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform.boxes.clear();
    engine.LoadPlaylist(c.prepare());
    expectReadError();
  }
}

TEST_F(PlaylistFileTest, LoadFailsWithoutReadPermission) {
  writeBytes(dir / "secret.lst", "/x/b.mp3\r\n");
  // Mode 0 still lets root read, hence the nobody child below.
  chmod((dir / "secret.lst").c_str(), 0);
  // nobody must be able to pass through the folder to reach the file.
  chmod(dir.path().c_str(), 0755);
  EXPECT_TRUE(asOrdinaryUser([&] {
    engine.LoadPlaylist(dir / "secret.lst");
    // Only the exit status comes back from the child, so the checks run inside it.
    return platform.errors() == Lines{"Error reading playlist"} && paths() == Lines{"/m/a.mp3"};
  }));
}

TEST_F(PlaylistFileTest, LoadReadsAFileOtherReadersHold) {
  writeBytes(dir / "shared.lst", "/x/b.mp3\r\n");
  // A shared lock held by a reader does not stop reading.
  ForeignLock reader(dir / "shared.lst", LOCK_SH);
  engine.LoadPlaylist(dir / "shared.lst");
  EXPECT_EQ(paths(), (Lines{"/m/a.mp3", "/x/b.mp3"}));
  EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(PlaylistFileTest, LoadWaitsAMomentForAnotherProgramsLock) {
  using std::chrono::milliseconds;
  struct Case {
    LockingProcess::Kind kind;
    milliseconds held;
    bool read;
  } cases[] = {
      {LockingProcess::Flock, milliseconds{600}, true},
      {LockingProcess::RecordLock, milliseconds{600}, true},
      {LockingProcess::Flock, milliseconds{5000}, false},
      {LockingProcess::RecordLock, milliseconds{5000}, false},
  };
  writeBytes(dir / "busy.lst", "/x/b.mp3\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " held " + std::to_string(c.held.count()) + " ms");
    // Built anew in each case, so the child holding the lock is killed at the end of each pass.
    LockingProcess other(dir / "busy.lst", c.kind, c.held);
    auto started = std::chrono::steady_clock::now();
    // readPlaylistFile is called directly, so only the read itself is timed.
    PlaylistFile file = readPlaylistFile(dir / "busy.lst");
    auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(file.read, c.read ? PlaylistRead::Whole : PlaylistRead::Failed);
    EXPECT_EQ(file.paths.size(), c.read ? 1u : 0u);
    if (!c.read) {
      EXPECT_GE(waited, milliseconds{1900}) << "it gave up before two seconds";
    }
  }
}

TEST_F(PlaylistFileTest, AHugeSparseFileCostsOnlyTheLinesBeforeItsFirstZero) {
  struct Case {
    const char* name;
    std::string start;
    Lines entries;
  } cases[] = {
      {"all zero", "", {}},
      {"lines, then a hole", "/x/a.mp3\r\n/x/b.mp3\r\n", {"/x/a.mp3", "/x/b.mp3"}},
      {"a megabyte of lines, then a hole",
       "/" + std::string(1 << 20, 'x') + "\n/x/c.mp3",
       {"/" + std::string(1 << 20, 'x'), "/x/c.mp3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(dir / "sparse.lst", c.start);
    // Extending to 2 << 30 bytes (2 GiB) leaves a hole that reads as zero bytes and takes no disk
    // space.
    ASSERT_EQ(truncate((dir / "sparse.lst").c_str(), off_t{2} << 30), 0);
    PlaylistFile file = readPlaylistFile(dir / "sparse.lst");
    EXPECT_EQ(file.read, PlaylistRead::CutAtZero);
    Lines read;
    for (size_t i = 0; i < file.paths.size(); ++i) read.emplace_back(file.paths[i]);
    EXPECT_EQ(read, c.entries);
    // The limit is the content plus an eighth plus 4096 bytes. For the megabyte case that is
    // 1048586 × 9 ÷ 8 + 4096 = 1183755 bytes; for the all-zero case it is 4096.
    EXPECT_LT(file.paths.heldBytes(), c.start.size() * 9 / 8 + 4096) << "a buffer kept its slack";
  }
}

TEST_F(PlaylistFileTest, SaveWritesEachEntryWithCrLfAndReadsBack) {
  // An empty entry and the raw bytes 0xFF 0xFE, a backslash and a colon must all come back
  // unchanged.
  engine.AddFiles(Lines{"", "/m/\xff\xfe b\\c:d.wav"});
  // The old content is longer than the new, so any of its tail left behind would show.
  writeBytes(dir / "list.lst", "a much longer old file that the new one must replace entirely");
  engine.SavePlaylist(dir / "list.lst");
  EXPECT_EQ(readBytes(dir / "list.lst"), "/m/a.mp3\r\n\r\n/m/\xff\xfe b\\c:d.wav\r\n");

  Lines saved = paths();
  engine.ClearPlaylist();
  engine.LoadPlaylist(dir / "list.lst");
  EXPECT_EQ(paths(), saved);
  EXPECT_TRUE(platform.boxes.empty());
  // No journal or temporary file is left in the folder.
  EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"list.lst"});
}

TEST_F(PlaylistFileTest, EmptyPlaylistSavesZeroBytesAndLoadsBackSilently) {
  engine.ClearPlaylist();
  engine.SavePlaylist(dir / "empty.lst");
  EXPECT_EQ(readBytes(dir / "empty.lst"), "");
  engine.LoadPlaylist(dir / "empty.lst");
  EXPECT_TRUE(engine.Paths().empty());
  EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(PlaylistFileTest, SaveKeepsTheOldPermissionsAndGivesNewFilesTheUsualOnes) {
  writeBytes(dir / "old.lst", kOld);
  chmod((dir / "old.lst").c_str(), 0604);
  // umask 027 makes it visible whether the new file's mode went through the umask.
  mode_t umaskBefore = umask(027);
  engine.SavePlaylist(dir / "old.lst");
  engine.SavePlaylist(dir / "new.lst");
  umask(umaskBefore);
  struct stat oldStat, newStat;
  ASSERT_EQ(stat((dir / "old.lst").c_str(), &oldStat), 0);
  ASSERT_EQ(stat((dir / "new.lst").c_str(), &newStat), 0);
  // The existing file keeps 0604, even though the umask would have removed the others' read bit.
  EXPECT_EQ(oldStat.st_mode & 07777, 0604u);
  EXPECT_EQ(newStat.st_mode & 07777, 0640u);  // 0666 less the umask
  EXPECT_EQ(readBytes(dir / "old.lst"), "/m/a.mp3\r\n");
}

TEST_F(PlaylistFileTest, SaveWritesThroughASymbolicLink) {
  mkdir((dir / "real").c_str(), 0755);
  writeBytes(dir / "real/target.lst", kOld);
  // Relative link targets resolve against the link's folder.
  symlink("real/target.lst", (dir / "link.lst").c_str());
  // A dangling link: the save must create its target.
  symlink("real/made.lst", (dir / "dangling.lst").c_str());
  engine.SavePlaylist(dir / "link.lst");
  engine.SavePlaylist(dir / "dangling.lst");
  struct stat st;
  ASSERT_EQ(lstat((dir / "link.lst").c_str(), &st), 0);
  // The link stays a link rather than being replaced by a regular file.
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(readBytes(dir / "real/target.lst"), "/m/a.mp3\r\n");
  EXPECT_EQ(readBytes(dir / "real/made.lst"), "/m/a.mp3\r\n");
  EXPECT_EQ(namesIn(dir / "real"), (std::set<std::string>{"made.lst", "target.lst"}));
  EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(PlaylistFileTest, FailedSaveComplainsAndKeepsTheOldFileWhole) {
  struct Case {
    const char* name;
    std::function<std::string()> prepare;  // returns the path to save to
  };
  std::optional<ForeignLock> lock;
  // Each locked case writes the old bytes first, then holds a lock on them through a second
  // descriptor.
  auto lockedBy = [&](const char* name, int operation) {
    writeBytes(dir / name, kOld);
    lock.emplace(dir / name, operation);
    return dir / name;
  };
  const Case cases[] = {
      {"missing folder", [&] { return dir / "nowhere/x.lst"; }},
      {"through a file",
       [&] {
         writeBytes(dir / "plain", kOld);
         return dir / "plain/x.lst";
       }},
      {"target is a folder",
       [&] {
         mkdir((dir / "folder.lst").c_str(), 0755);
         return dir / "folder.lst";
       }},
      {"in use by a reader", [&] { return lockedBy("read.lst", LOCK_SH); }},
      {"in use by a writer", [&] { return lockedBy("written.lst", LOCK_EX); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform.boxes.clear();
    std::string path = c.prepare();
    // The names are taken before the save, so a leftover temporary file would show as a
    // difference.
    std::set<std::string> before = namesIn(dir.path());
    engine.SavePlaylist(path);
    EXPECT_TRUE(sawOnlySaveFailure(path));
    EXPECT_EQ(namesIn(dir.path()), before);
    EXPECT_EQ(paths(), Lines{"/m/a.mp3"});
    // Only the locked cases have an old file at the path to compare.
    if (lock) {
      EXPECT_EQ(readBytes(path), kOld);
    }
    // Releases the lock before the next case.
    lock.reset();
  }
}

TEST_F(PlaylistFileTest, SaveOverAReadOnlyFileFails) {
  writeBytes(dir / "kept.lst", kOld);
  // 0444 keeps nobody from writing the file, though nobody may still create files in the 0777
  // folder.
  chmod((dir / "kept.lst").c_str(), 0444);
  chmod(dir.path().c_str(), 0777);  // the folder itself would take a new file
  EXPECT_TRUE(asOrdinaryUser([&] {
    engine.SavePlaylist(dir / "kept.lst");
    return sawOnlySaveFailure(dir / "kept.lst");
  }));
  EXPECT_EQ(readBytes(dir / "kept.lst"), kOld);
  // The folder is left as it was, with no temporary file from the failed save.
  EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"kept.lst"});
}

TEST_F(PlaylistFileTest, SaveOnAReadOnlyFileSystemFails) {
  std::string folder = dir / "ro";
  Tmpfs disk(folder, "size=64k");
  // Written before the remount turns the tmpfs read-only.
  writeBytes(folder + "/kept.lst", kOld);
  // Skipped where mounting is not allowed, for example without root.
  if (!disk.mounted() || !disk.makeReadOnly()) GTEST_SKIP() << "cannot mount a tmpfs here";
  // Both an existing name and a new one must fail.
  for (const std::string& path : {folder + "/kept.lst", folder + "/new.lst"}) {
    SCOPED_TRACE(path);
    platform.boxes.clear();
    engine.SavePlaylist(path);
    EXPECT_TRUE(sawOnlySaveFailure(path));
  }
  EXPECT_EQ(readBytes(folder + "/kept.lst"), kOld);
  EXPECT_EQ(namesIn(folder), std::set<std::string>{"kept.lst"});
}

TEST_F(PlaylistFileTest, SaveOnAFullDiskFailsAndLeavesNoTemporaryFile) {
  std::string folder = dir / "small";
  Tmpfs disk(folder, "size=64k");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  writeBytes(folder + "/kept.lst", kOld);
  // 2000 lines of 64 bytes plus CRLF come to 132000 bytes, more than the 64 KiB tmpfs holds.
  Lines many(2000, "/a/rather/long/folder/name/for/a/song/file/number/0123456789.mp3");
  engine.AddFiles(many);
  engine.SavePlaylist(folder + "/kept.lst");
  EXPECT_TRUE(sawOnlySaveFailure(folder + "/kept.lst"));
  EXPECT_EQ(readBytes(folder + "/kept.lst"), kOld);
  EXPECT_EQ(namesIn(folder), std::set<std::string>{"kept.lst"});
  // The failure leaves the playlist in memory: 1 + 2000 entries.
  EXPECT_EQ(engine.Paths().size(), 2001u);
}

TEST_F(PlaylistFileTest, SaveTakesOverTheTemporaryFileAKilledSaveLeft) {
  struct Case {
    const char* name;
    bool targetExists;
    mode_t expectedMode;
  } cases[] = {
      {"over an old file", true, 0604},
      {"as a new file", false, 0640},
  };
  mode_t umaskBefore = umask(027);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir / "list.lst");
    if (c.targetExists) {
      writeBytes(dir / "list.lst", kOld);
      chmod((dir / "list.lst").c_str(), 0604);
    }
    // The leftover's name is a dot, the file's name and .tmp.
    writeBytes(dir / ".list.lst.tmp", std::string(100000, 'j'));  // cut short by a kill
    chmod((dir / ".list.lst.tmp").c_str(), 0600);
    platform.boxes.clear();
    engine.SavePlaylist(dir / "list.lst");
    EXPECT_TRUE(platform.boxes.empty());
    // Nothing of the leftover's 100000 bytes remains in the result.
    EXPECT_EQ(readBytes(dir / "list.lst"), "/m/a.mp3\r\n");
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"list.lst"});
    struct stat st;
    ASSERT_EQ(stat((dir / "list.lst").c_str(), &st), 0);
    // The mode comes from the old file, or is 0666 less the umask for a new one, never the
    // leftover's 0600.
    EXPECT_EQ(st.st_mode & 07777, c.expectedMode);
  }
  umask(umaskBefore);
}

TEST_F(PlaylistFileTest, SaveNeverTouchesATemporaryFileAnotherSaveStillWrites) {
  writeBytes(dir / "list.lst", kOld);
  const std::string half(5000, 'h');
  writeBytes(dir / ".list.lst.tmp", half);
  // The lock on the temporary file marks another save as still writing it; it is held for ten
  // seconds.
  LockingProcess otherSave(dir / ".list.lst.tmp", LockingProcess::Flock, std::chrono::seconds{10});
  engine.SavePlaylist(dir / "list.lst");
  // The save gives up rather than take over a temporary file that is locked.
  EXPECT_TRUE(sawOnlySaveFailure(dir / "list.lst"));
  // The other save's half-written bytes are untouched.
  EXPECT_EQ(readBytes(dir / ".list.lst.tmp"), half);
  EXPECT_EQ(readBytes(dir / "list.lst"), kOld);
}

TEST_F(PlaylistFileTest, SaveRemovesTheLeftoversOfEarlierVersionsThatNobodyWrites) {
  writeBytes(dir / "list.lst", kOld);
  // Old leftovers of this file with numeric tags are removed; a leftover of another file and one
  // with a non-numeric tag stay.
  for (const char* name : {".list.lst.123456789.tmp", ".list.lst.42.tmp", ".list.lst.77.tmp",
                           ".other.lst.5.tmp", ".list.lst.x1.tmp"}) {
    writeBytes(dir / name, "half a save");
    makeOld(dir / name);
  }
  // This one is not made old, so it counts as still being written and stays.
  writeBytes(dir / ".list.lst.8.tmp", "being written now");
  // .77 is old but locked, so it stays as well.
  LockingProcess stillWriting(dir / ".list.lst.77.tmp", LockingProcess::Flock,
                              std::chrono::seconds{10});
  engine.SavePlaylist(dir / "list.lst");
  EXPECT_TRUE(platform.boxes.empty());
  EXPECT_EQ(namesIn(dir.path()),
            (std::set<std::string>{"list.lst", ".list.lst.8.tmp", ".list.lst.77.tmp",
                                   ".other.lst.5.tmp", ".list.lst.x1.tmp"}));
}

TEST_F(PlaylistFileTest, SaveRewritesInPlaceWhereNoTemporaryFileCanBeMade) {
  struct Case {
    const char* name;
    std::function<std::string()> prepare;  // returns the path to save to
    bool asOrdinaryUser;
  } cases[] = {
      {"a folder the user may not write",
       [&] {
         mkdir((dir / "locked").c_str(), 0755);
         writeBytes(dir / "locked/cur.lst", kOld);
         // Owned by nobody, so the child may write the file but not create files in the root-owned
         // 0755 folder.
         chown((dir / "locked/cur.lst").c_str(), 65534, 65534);
         return dir / "locked/cur.lst";
       },
       true},
      {"a name too long for a temporary one",
       [&] {
         // A 254-byte name: with a leading dot and .tmp added, the temporary name would exceed the
         // usual 255-byte limit.
         std::string name = dir / (std::string(250, 'n') + ".lst");
         writeBytes(name, kOld);
         return name;
       },
       false},
      {"a stranger's file at the temporary name",
       [&] {
         writeBytes(dir / "odd.lst", kOld);
         writeBytes(dir / "victim", "not a playlist");
         // The temporary name is a symlink to another file; writing through it would overwrite
         // victim.
         symlink("victim", (dir / ".odd.lst.tmp").c_str());
         return dir / "odd.lst";
       },
       false},
      {"other hard links",
       [&] {
         writeBytes(dir / "linked.lst", kOld);
         // A new file renamed over one name would split it from the other name; a rewrite in place
         // keeps both names on one file.
         link((dir / "linked.lst").c_str(), (dir / "other-name.lst").c_str());
         return dir / "linked.lst";
       },
       false},
  };
  // The nobody child must be able to pass through into the locked folder.
  chmod(dir.path().c_str(), 0755);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = c.prepare();
    std::set<std::string> before = namesIn(folderOf(path));
    // The inode shows whether the same file was rewritten or a new one took its name.
    ino_t inode = inodeOf(path);
    platform.boxes.clear();
    auto save = [&] {
      engine.SavePlaylist(path);
      return platform.boxes.empty();
    };
    EXPECT_TRUE(c.asOrdinaryUser ? asOrdinaryUser(save) : save());
    EXPECT_EQ(readBytes(path), "/m/a.mp3\r\n");
    EXPECT_EQ(inodeOf(path), inode) << "the file was replaced, not rewritten";
    EXPECT_EQ(namesIn(folderOf(path)), before);
  }
  // The other hard link sees the new contents, so the same file was written.
  EXPECT_EQ(readBytes(dir / "other-name.lst"), "/m/a.mp3\r\n");
  // The symlink's target is untouched.
  EXPECT_EQ(readBytes(dir / "victim"), "not a playlist");
}

TEST_F(PlaylistFileTest, AFolderTheUserMayNotWriteTakesNoNewFile) {
  // The folder is root's with mode 0755, so nobody may not create files in it.
  mkdir((dir / "locked").c_str(), 0755);
  chmod(dir.path().c_str(), 0755);
  EXPECT_TRUE(asOrdinaryUser([&] {
    engine.SavePlaylist(dir / "locked/new.lst");
    return sawOnlySaveFailure(dir / "locked/new.lst");
  }));
  EXPECT_TRUE(namesIn(dir / "locked").empty());
}

TEST_F(PlaylistFileTest, AFailedRewriteInPlaceIsReportedAsAFailure) {
  std::string folder = dir / "small";
  Tmpfs disk(folder, "size=64k");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  writeBytes(folder + "/kept.lst", kOld);
  // The second link forces a rewrite in place, which then runs out of room on the 64 KiB disk.
  link((folder + "/kept.lst").c_str(), (folder + "/link.lst").c_str());
  engine.AddFiles(Lines(2000, "/a/rather/long/folder/name/for/a/song/file/number/0123456789.mp3"));
  engine.SavePlaylist(folder + "/kept.lst");
  EXPECT_TRUE(sawOnlySaveFailure(folder + "/kept.lst"));
  // The failed rewrite adds no names to the folder.
  EXPECT_EQ(namesIn(folder), (std::set<std::string>{"kept.lst", "link.lst"}));
}

TEST_F(PlaylistFileTest, ABackupKeepsTheOldFileBesideItBeforeTheSave) {
  struct Case {
    const char* name;
    std::function<std::string()> prepare;  // returns the path to save to
    std::string backup;                    // where the old bytes are kept; "" for none
  } cases[] = {
      {"an old file and an older backup",
       [&] {
         // The old file holds a zero byte, so a load would have left the bytes past it unread; the
         // backup must keep every byte.
         writeBytes(dir / "cur.lst", "/unread\0bytes\r\n"s);
         // This older backup is to be replaced by the current file's bytes.
         writeBytes(dir / "cur.lst.bak", "an older backup");
         return dir / "cur.lst";
       },
       dir / "cur.lst.bak"},
      {"no file", [&] { return dir / "new.lst"; }, ""},
      {"through a link",
       [&] {
         mkdir((dir / "real").c_str(), 0755);
         writeBytes(dir / "real/list.lst", "/unread\0bytes\r\n"s);
         symlink("real/list.lst", (dir / "link.lst").c_str());
         return dir / "link.lst";
       },
       dir / "real/list.lst.bak"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform.boxes.clear();
    std::string path = c.prepare();
    // The second argument asks for a backup.
    engine.SavePlaylist(path, true);
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(readBytes(path), "/m/a.mp3\r\n");
    if (!c.backup.empty()) {
      EXPECT_EQ(readBytes(c.backup), "/unread\0bytes\r\n"s);
    }
  }
  // With no old file there is nothing to keep, so no .bak is made.
  EXPECT_FALSE(std::filesystem::exists(dir / "new.lst.bak"));
}

// Runs `save` while the old file's lock is held, as another save holds it
// until its new file bears the name; once the save waits for it, the other
// save's file (the list "/theirs.mp3") takes the name, and the lock goes.
void saveWhileAnotherSaves(const std::string& path, const std::function<void()>& save) {
  // A second descriptor holding the exclusive lock plays the other save.
  int held = open(path.c_str(), O_RDONLY);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  // The save runs on its own thread because it blocks on the lock.
  std::thread saving(save);
  // Two opens of the path in this process are taken as the sign that the saving thread has opened
  // the file and is waiting; the poll gives up after about ten seconds of 1 ms steps.
  for (int wait = 0; wait < 10000 && opensOf(path) < 2; ++wait) usleep(1000);
  const std::string theirs = path + ".theirs";
  writeBytes(theirs, "/theirs.mp3\r\n");
  // The other save's file takes the name while the old file is still locked; the waiting save's
  // descriptor still refers to the old file.
  EXPECT_EQ(rename(theirs.c_str(), path.c_str()), 0);
  // Closing the descriptor releases the lock and lets the save go on.
  close(held);
  saving.join();
}

// A save that waits for the old file's lock while another save replaces it
// looks at the file under the lock: it sees the other's file, not the one it
// waited on, and keeps it as NAME.bak.
TEST_F(PlaylistFileTest, ASaveThatWaitedForTheLockKeepsWhatWasSavedMeanwhile) {
  const std::string path = dir / "cur.lst";
  writeBytes(path, kOld);
  // The stamp records the file as it was read, so the save can tell whether it changed.
  const FileStamp asRead = FileStamp::ofPath(path);
  saveWhileAnotherSaves(path, [&] { engine.SavePlaylist(path, false, &asRead); });
  EXPECT_TRUE(platform.boxes.empty());
  EXPECT_EQ(readBytes(path), "/m/a.mp3\r\n");
  // What took the name meanwhile differs from asRead, so it is kept as cur.lst.bak.
  EXPECT_EQ(readBytes(dir / "cur.lst.bak"), "/theirs.mp3\r\n");
}

// Whether the old file is the one a load read only up to a byte 0 is looked
// at under the lock too: another player that read it so kept it as NAME.bak
// and saved its own list while this save waited, and that backup stays.
TEST_F(PlaylistFileTest, ASaveThatWaitedForTheLockLeavesTheUnreadFileAnotherSaveKept) {
  const std::string path = dir / "list.lst";
  // The s suffix keeps the zero byte, and the load stops there after one entry.
  const std::string readInPart = "/read.mp3\r\n\0/unread.mp3\r\n"s;
  writeBytes(path, readInPart);
  engine.LoadPlaylist(path);
  saveWhileAnotherSaves(path, [&] {
    // A hard link made before the save plays the backup another player kept.
    EXPECT_EQ(link(path.c_str(), (dir / "list.lst.bak").c_str()), 0);  // the other's backup
    engine.SavePlaylist(path);
  });
  EXPECT_TRUE(platform.boxes.empty());
  // The saved list is the starting entry and then what the load read.
  EXPECT_EQ(readBytes(path), "/m/a.mp3\r\n/read.mp3\r\n");
  // The other player's backup, with its unread part, survives.
  EXPECT_EQ(readBytes(dir / "list.lst.bak"), readInPart);
}

TEST_F(PlaylistFileTest, ASaveOverTheFileAsReadKeepsNoBackup) {
  const std::string path = dir / "cur.lst";
  writeBytes(path, kOld);
  const FileStamp asRead = FileStamp::ofPath(path);
  // The file is unchanged since asRead, so no backup is made.
  engine.SavePlaylist(path, false, &asRead);
  // An empty stamp for a path that did not exist when read: the new file gets no backup either.
  const FileStamp missing;
  engine.SavePlaylist(dir / "new.lst", false, &missing);
  EXPECT_EQ(readBytes(path), "/m/a.mp3\r\n");
  // Only the two lists remain, with no .bak beside either.
  EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"cur.lst", "new.lst"}));
}

TEST_F(PlaylistFileTest, WithoutARoomForTheBackupTheOldFileIsNotWrittenOver) {
  mkdir((dir / "locked").c_str(), 0755);
  writeBytes(dir / "locked/cur.lst", kOld);
  // The file is nobody's, but its folder is root's, so no backup can be made beside it.
  chown((dir / "locked/cur.lst").c_str(), 65534, 65534);
  chmod(dir.path().c_str(), 0755);
  EXPECT_TRUE(asOrdinaryUser([&] {
    engine.SavePlaylist(dir / "locked/cur.lst", true);
    return sawOnlySaveFailure(dir / "locked/cur.lst");
  }));
  // Without room for the backup the save refuses, and the old bytes stay.
  EXPECT_EQ(readBytes(dir / "locked/cur.lst"), kOld);
  EXPECT_EQ(namesIn(dir / "locked"), std::set<std::string>{"cur.lst"});
}

}  // namespace

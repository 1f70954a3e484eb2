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

#include <functional>

#include "engine_fixture.h"
#include "temp_dir.h"

namespace {

using Lines = std::vector<std::string>;
const std::string kOld = "/old/one.mp3\r\n";

// Runs `action` as the unprivileged user "nobody" and tells whether it
// returned true.
bool asOrdinaryUser(const std::function<bool()>& action) {
  if (geteuid() != 0) return action();
  pid_t child = fork();
  if (child == 0) {
    bool dropped = setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
    _exit(dropped && action() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class Tmpfs {
 public:
  Tmpfs(const std::string& folder, std::string options)
      : folder_(folder), options_(std::move(options)) {
    mkdir(folder.c_str(), 0755);
    mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", 0, options_.c_str()) == 0;
  }
  ~Tmpfs() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  bool makeReadOnly() {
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
  ForeignLock(const std::string& path, int operation) : fd_(open(path.c_str(), O_RDONLY)) {
    EXPECT_EQ(flock(fd_, operation | LOCK_NB), 0);
  }
  ~ForeignLock() { close(fd_); }

 private:
  int fd_;
};

class PlaylistFileTest : public EngineTest {
 protected:
  void SetUp() override { engine.AddFiles(Lines{"/m/a.mp3"}); }

  void expectReadError() {
    EXPECT_EQ(
        platform.boxes,
        (std::vector<FakePlatform::Box>{{FakePlatform::Box::Error, "Error reading playlist"}}));
    EXPECT_EQ(paths(), Lines{"/m/a.mp3"});
    EXPECT_EQ(list.count(), 1);
  }
  bool sawOnlySaveFailure(const std::string& path) const {
    return platform.boxes == std::vector<FakePlatform::Box>{{FakePlatform::Box::Message,
                                                             "Не могу сохранить плейлист " + path}};
  }

  TempDir dir;
};

TEST_F(PlaylistFileTest, LoadAppendsTheEntriesAndRedrawsTheList) {
  writeBytes(dir / "mixed.lst", "/x/b.mp3\r\n/x/c.mp3\r/x/d.mp3\n");
  list.setItemIndex(0);
  engine.LoadPlaylist(dir / "mixed.lst");
  EXPECT_EQ(paths(), (Lines{"/m/a.mp3", "/x/b.mp3", "/x/c.mp3", "/x/d.mp3"}));
  EXPECT_EQ(lines(), (Lines{"1. a.mp3", "2. b.mp3", "3. c.mp3", "4. d.mp3"}));
  EXPECT_EQ(list.itemIndex(), 0);
  engine.LoadPlaylist(dir / "mixed.lst");
  EXPECT_EQ(engine.Paths().size(), 7u);
  EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(PlaylistFileTest, LoadFailsOnAnythingButAReadableUnlockedFile) {
  struct Case {
    const char* name;
    std::function<std::string()> prepare;  // returns the path to load
  };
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
         return dir / "plain/x.lst";
       }},
      {"pipe",
       [&] {
         mkfifo((dir / "pipe.lst").c_str(), 0644);
         return dir / "pipe.lst";
       }},
      {"locked by a writer",
       [&] {
         writeBytes(dir / "locked.lst", "/x/b.mp3\r\n");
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
  chmod((dir / "secret.lst").c_str(), 0);
  chmod(dir.path().c_str(), 0755);
  EXPECT_TRUE(asOrdinaryUser([&] {
    engine.LoadPlaylist(dir / "secret.lst");
    return platform.errors() == Lines{"Error reading playlist"} && paths() == Lines{"/m/a.mp3"};
  }));
}

TEST_F(PlaylistFileTest, LoadReadsAFileOtherReadersHold) {
  writeBytes(dir / "shared.lst", "/x/b.mp3\r\n");
  ForeignLock reader(dir / "shared.lst", LOCK_SH);
  engine.LoadPlaylist(dir / "shared.lst");
  EXPECT_EQ(paths(), (Lines{"/m/a.mp3", "/x/b.mp3"}));
  EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(PlaylistFileTest, SaveWritesEachEntryWithCrLfAndReadsBack) {
  engine.AddFiles(Lines{"", "/m/\xff\xfe b\\c:d.wav"});
  writeBytes(dir / "list.lst", "a much longer old file that the new one must replace entirely");
  engine.SavePlaylist(dir / "list.lst");
  EXPECT_EQ(readBytes(dir / "list.lst"), "/m/a.mp3\r\n\r\n/m/\xff\xfe b\\c:d.wav\r\n");

  Lines saved = paths();
  engine.ClearPlaylist();
  engine.LoadPlaylist(dir / "list.lst");
  EXPECT_EQ(paths(), saved);
  EXPECT_TRUE(platform.boxes.empty());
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
  mode_t umaskBefore = umask(027);
  engine.SavePlaylist(dir / "old.lst");
  engine.SavePlaylist(dir / "new.lst");
  umask(umaskBefore);
  struct stat oldStat, newStat;
  ASSERT_EQ(stat((dir / "old.lst").c_str(), &oldStat), 0);
  ASSERT_EQ(stat((dir / "new.lst").c_str(), &newStat), 0);
  EXPECT_EQ(oldStat.st_mode & 07777, 0604u);
  EXPECT_EQ(newStat.st_mode & 07777, 0640u);  // 0666 less the umask
  EXPECT_EQ(readBytes(dir / "old.lst"), "/m/a.mp3\r\n");
}

TEST_F(PlaylistFileTest, SaveWritesThroughASymbolicLink) {
  mkdir((dir / "real").c_str(), 0755);
  writeBytes(dir / "real/target.lst", kOld);
  symlink("real/target.lst", (dir / "link.lst").c_str());
  symlink("real/made.lst", (dir / "dangling.lst").c_str());
  engine.SavePlaylist(dir / "link.lst");
  engine.SavePlaylist(dir / "dangling.lst");
  struct stat st;
  ASSERT_EQ(lstat((dir / "link.lst").c_str(), &st), 0);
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
    std::set<std::string> before = namesIn(dir.path());
    engine.SavePlaylist(path);
    EXPECT_TRUE(sawOnlySaveFailure(path));
    EXPECT_EQ(namesIn(dir.path()), before);
    EXPECT_EQ(paths(), Lines{"/m/a.mp3"});
    if (lock) {
      EXPECT_EQ(readBytes(path), kOld);
    }
    lock.reset();
  }
}

TEST_F(PlaylistFileTest, SaveOverAReadOnlyFileFails) {
  writeBytes(dir / "kept.lst", kOld);
  chmod((dir / "kept.lst").c_str(), 0444);
  chmod(dir.path().c_str(), 0777);  // the folder itself would take a new file
  EXPECT_TRUE(asOrdinaryUser([&] {
    engine.SavePlaylist(dir / "kept.lst");
    return sawOnlySaveFailure(dir / "kept.lst");
  }));
  EXPECT_EQ(readBytes(dir / "kept.lst"), kOld);
  EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"kept.lst"});
}

TEST_F(PlaylistFileTest, SaveIntoAReadOnlyFolderFails) {
  std::string folder = dir / "ro";
  Tmpfs disk(folder, "size=64k");
  writeBytes(folder + "/kept.lst", kOld);
  // An ordinary user meets a folder without write permission; root needs a
  // read-only file system.
  bool readOnly =
      disk.mounted() ? disk.makeReadOnly() : geteuid() != 0 && chmod(folder.c_str(), 0555) == 0;
  if (!readOnly) GTEST_SKIP() << "cannot mount a tmpfs here";
  for (const std::string& path : {folder + "/kept.lst", folder + "/new.lst"}) {
    SCOPED_TRACE(path);
    platform.boxes.clear();
    engine.SavePlaylist(path);
    EXPECT_TRUE(sawOnlySaveFailure(path));
  }
  EXPECT_EQ(readBytes(folder + "/kept.lst"), kOld);
  EXPECT_EQ(namesIn(folder), std::set<std::string>{"kept.lst"});
  if (!disk.mounted()) chmod(folder.c_str(), 0755);
}

TEST_F(PlaylistFileTest, SaveOnAFullDiskFailsAndLeavesNoTemporaryFile) {
  std::string folder = dir / "small";
  Tmpfs disk(folder, "size=64k");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  writeBytes(folder + "/kept.lst", kOld);
  Lines many(2000, "/a/rather/long/folder/name/for/a/song/file/number/0123456789.mp3");
  engine.AddFiles(many);
  engine.SavePlaylist(folder + "/kept.lst");
  EXPECT_TRUE(sawOnlySaveFailure(folder + "/kept.lst"));
  EXPECT_EQ(readBytes(folder + "/kept.lst"), kOld);
  EXPECT_EQ(namesIn(folder), std::set<std::string>{"kept.lst"});
  EXPECT_EQ(engine.Paths().size(), 2001u);
}

}  // namespace

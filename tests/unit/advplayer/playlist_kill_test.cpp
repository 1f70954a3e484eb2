// Saves killed at any moment, and the start that follows: the file read then
// holds every entry of the old list or of the new one, never fewer, however
// the save had to write it (replaced, rewritten in place through its
// journal, or with the old file kept as NAME.bak).
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "advplayer/playlist_file.h"
#include "advplayer/playlist_format.h"
#include "advplayer/playlist_journal.h"
#include "engine_fixture.h"
#include "temp_dir.h"

namespace {

using Entries = std::vector<std::string>;
using namespace std::string_literals;
constexpr uid_t kNobody = 65534;

Entries entriesOf(const PathList& list) {
  Entries entries;
  for (size_t i = 0; i < list.size(); ++i) entries.emplace_back(list[i]);
  return entries;
}

PathList numbered(const std::string& folder, size_t count) {
  PathList list;
  for (size_t i = 0; i < count; ++i)
    list.push_back(folder + "/track " + std::to_string(i) + ".mp3");
  return list;
}

std::string lstText(const PathList& paths) {
  std::string text;
  writePlaylistText(paths, [&](std::string_view piece) {
    text += piece;
    return true;
  });
  return text;
}

ino_t inodeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

void becomeNobody() {
  if (geteuid() == 0 &&
      (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
    _exit(2);
  }
}

// The journal lies in the user's data folder where it cannot lie beside the
// file: a folder of the test's own, which the ordinary user may write too.
class PlaylistKillTest : public EngineTest {
 protected:
  void SetUp() override {
    chmod(dataFolder.path().c_str(), 01777);
    setenv("XDG_DATA_HOME", dataFolder.path().c_str(), 1);
    chmod(dir.path().c_str(), 0755);
  }
  void TearDown() override { unsetenv("XDG_DATA_HOME"); }

  TempDir dir;
  TempDir dataFolder;
};

struct SaveSetup {
  const char* name;
  OldFile oldFile;
  bool asNobody;
  std::function<std::string(const TempDir&)> prepare;  // writes the old list; returns its path
};

TEST_F(PlaylistKillTest, AKilledSaveLeavesTheOldListOrTheNewOneWhole) {
  const PathList oldList = numbered("/old", 20000);
  const PathList newList = numbered("/new/a longer folder name", 200000);
  const SaveSetup setups[] = {
      {"replaced through a temporary file", OldFile::Replace, false,
       [&](const TempDir& d) {
         writeBytes(d / "cur.lst", lstText(oldList));
         return d / "cur.lst";
       }},
      {"rewritten in place: another hard link", OldFile::Replace, false,
       [&](const TempDir& d) {
         writeBytes(d / "cur.lst", lstText(oldList));
         link((d / "cur.lst").c_str(), (d / "linked.lst").c_str());
         return d / "cur.lst";
       }},
      {"rewritten in place: a folder the user may not write", OldFile::Replace, true,
       [&](const TempDir& d) {
         mkdir((d / "locked").c_str(), 0755);
         writeBytes(d / "locked/cur.lst", lstText(oldList));
         chown((d / "locked/cur.lst").c_str(), kNobody, kNobody);
         return d / "locked/cur.lst";
       }},
      {"keeping the old file as .bak", OldFile::KeepAsBackup, false,
       [&](const TempDir& d) {
         writeBytes(d / "cur.lst", lstText(oldList));
         return d / "cur.lst";
       }},
  };
  const Entries oldEntries = entriesOf(oldList), newEntries = entriesOf(newList);
  for (const SaveSetup& setup : setups) {
    int cutShort = 0;
    for (useconds_t delay : {0u, 1000u, 3000u, 8000u, 15000u, 30000u, 60000u, 120000u}) {
      SCOPED_TRACE(std::string(setup.name) + ", killed after " + std::to_string(delay) + " us");
      TempDir d;
      chmod(d.path().c_str(), 0755);
      const std::string path = setup.prepare(d);
      pid_t child = fork();
      if (child == 0) {
        if (setup.asNobody) becomeNobody();
        _exit(writePlaylistFile(path, newList, setup.oldFile) ? 0 : 1);
      }
      usleep(delay);
      kill(child, SIGKILL);
      int exitStatus = 0;
      waitpid(child, &exitStatus, 0);
      if (WIFSIGNALED(exitStatus)) ++cutShort;

      PlaylistFile read = readPlaylistFile(path);
      ASSERT_EQ(read.read, PlaylistRead::Whole);
      Entries entries = entriesOf(read.paths);
      EXPECT_TRUE(entries == oldEntries || entries == newEntries)
          << "read " << entries.size() << " entries";
      if (setup.oldFile == OldFile::KeepAsBackup && entries == newEntries) {
        EXPECT_EQ(readBytes(path + ".bak"), lstText(oldList));
      }
      if (std::filesystem::exists(d / "linked.lst")) {
        EXPECT_EQ(inodeOf(d / "linked.lst"), inodeOf(path)) << "the links were parted";
      }
    }
    EXPECT_GT(cutShort, 0) << setup.name << ": no kill came before the save ended";
  }
}

// The moments a kill can leave an in-place rewrite in, made exactly: the
// journal whole, the file cut anywhere (or already rewritten).
TEST_F(PlaylistKillTest, TheNextReadFinishesARewriteThatAKillCut) {
  const PathList oldList = numbered("/old", 300), newList = numbered("/new", 500);
  const std::string newText = lstText(newList);
  struct Cut {
    const char* name;
    size_t keptBytes;
  } cuts[] = {
      {"emptied", 0}, {"cut mid-line", newText.size() / 2 + 3}, {"written whole", newText.size()}};
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.name);
    writeBytes(dir / "cur.lst", lstText(oldList));
    link((dir / "cur.lst").c_str(), (dir / "linked.lst").c_str());
    Journal journal;
    ASSERT_TRUE(writeJournal(
        dir / "cur.lst", [&](const TextSink& sink) { return sink(newText); }, journal));
    ASSERT_EQ(truncate((dir / "cur.lst").c_str(), 0), 0);
    writeBytes(dir / "partial", newText.substr(0, cut.keptBytes));
    std::filesystem::copy_file(dir / "partial", dir / "cur.lst",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(dir / "partial");

    PlaylistFile read = readPlaylistFile(dir / "cur.lst");
    EXPECT_EQ(entriesOf(read.paths), entriesOf(newList));
    EXPECT_EQ(readBytes(dir / "cur.lst"), newText);
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"cur.lst", "linked.lst"}));
    std::filesystem::remove(dir / "linked.lst");
  }
}

TEST_F(PlaylistKillTest, AReaderThatMayNotFinishTheRewriteReadsTheJournal) {
  const PathList newList = numbered("/new", 50);
  mkdir((dir / "locked").c_str(), 0755);
  const std::string path = dir / "locked/cur.lst";
  writeBytes(path, "/new/track 0.mp3\r\n/new/tr");  // cut by the kill
  chmod(path.c_str(), 0644);                        // the reader may not write it
  Journal journal;
  ASSERT_TRUE(writeJournal(
      path, [&](const TextSink& sink) { return writePlaylistText(newList, sink); }, journal));
  pid_t child = fork();
  if (child == 0) {
    becomeNobody();
    _exit(entriesOf(readPlaylistFile(path).paths) == entriesOf(newList) ? 0 : 1);
  }
  int exitStatus = 0;
  waitpid(child, &exitStatus, 0);
  EXPECT_TRUE(WIFEXITED(exitStatus) && WEXITSTATUS(exitStatus) == 0);
  // The owner's next read finishes it.
  EXPECT_EQ(entriesOf(readPlaylistFile(path).paths), entriesOf(newList));
  EXPECT_EQ(readBytes(path), lstText(newList));
  EXPECT_FALSE(std::filesystem::exists(journal.name));
}

TEST_F(PlaylistKillTest, AJournalOfAnotherFileIsLeftAlone) {
  writeBytes(dir / "cur.lst", "/old/a.mp3\r\n");
  Journal journal;
  ASSERT_TRUE(writeJournal(
      dir / "other.lst", [](const TextSink& sink) { return sink("/new/b.mp3\r\n"); }, journal));
  // Where the journal of cur.lst would be, the journal of another file.
  std::filesystem::rename(journal.name, dir / ".cur.lst.journal");
  EXPECT_EQ(entriesOf(readPlaylistFile(dir / "cur.lst").paths), Entries{"/old/a.mp3"});
  EXPECT_EQ(readBytes(dir / "cur.lst"), "/old/a.mp3\r\n");
  EXPECT_TRUE(std::filesystem::exists(dir / ".cur.lst.journal"));
}

// A file that Load read only up to a byte 0 (a UTF-16 file without its
// mark, say) is kept byte for byte as NAME.bak by the Save over it, once.
TEST_F(PlaylistKillTest, SaveOverAFileLoadedInPartKeepsItAsBackupFirst) {
  const std::string original = "/\0m\0/\0a\0.\0m\0p\0\x33\0\r\0\n\0"s;
  struct Case {
    const char* name;
    std::function<void(const std::string&)> extraLink;
  } cases[] = {
      {"its only name", [](const std::string&) {}},
      {"rewritten in place",
       [](const std::string& path) { link(path.c_str(), (path + ".other").c_str()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    const std::string path = d / "wide.lst";
    writeBytes(path, original);
    c.extraLink(path);
    engine.ClearPlaylist();
    EXPECT_EQ(engine.LoadPlaylist(path).read, PlaylistRead::CutAtZero);
    engine.AddFiles(std::vector<std::string>{"/m/b.mp3"});
    engine.SavePlaylist(d / "elsewhere.lst");
    EXPECT_FALSE(std::filesystem::exists(d / "elsewhere.lst.bak"));
    engine.SavePlaylist(path);
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(readBytes(path + ".bak"), original);
    EXPECT_EQ(readBytes(path), "/\r\n/m/b.mp3\r\n");
    engine.SavePlaylist(path);  // the file now holds the whole list: its backup stays the original
    EXPECT_EQ(readBytes(path + ".bak"), original);
  }
}

}  // namespace

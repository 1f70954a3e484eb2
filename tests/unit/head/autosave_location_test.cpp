/*
 * Checks where the playlist autosave is kept and read, and how the facts that choose the place are
 * gathered. folderFor, readFolderFor and isSystemFolder are checked as pure functions against
 * tables of cases. surroundingsOf builds those facts from a real executable path and the
 * environment, which the Environment helper changes and restores. makeFolder's permissions and a
 * whole start-and-close of the head form round it off.
 */
#include "head/autosave_location.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "advplayer/temp_dir.h"
#include "head_fixture.h"

namespace {

using autosave::folderFor;
using autosave::Surroundings;

// From the cases, the order is as follows. It is beside the executable when that folder is
// writable and not a system one. Otherwise it is an absolute XDG_DATA_HOME plus orvane/, then an
// absolute HOME plus .local/share/orvane/, and last the executable's folder. A trailing slash on
// either variable gives no doubled slash.
TEST(AutosaveLocation, BesideAWritableExecutableElseInTheUsersDataFolder) {
  struct Case {
    Surroundings surroundings;
    std::string folder;
  } cases[] = {
      {{"/home/u/orvane/", true, "/home/u/data", "/home/u"}, "/home/u/orvane/"},
      {{"/usr/bin/", false, "/home/u/data", "/home/u"}, "/home/u/data/orvane/"},
      {{"/usr/bin/", false, "/home/u/data/", "/home/u"}, "/home/u/data/orvane/"},
      {{"/usr/bin/", false, "", "/home/u"}, "/home/u/.local/share/orvane/"},
      {{"/usr/bin/", false, "", "/home/u/"}, "/home/u/.local/share/orvane/"},
      {{"/usr/bin/", false, "relative/data", "/home/u"}, "/home/u/.local/share/orvane/"},
      {{"/usr/bin/", false, "", ""}, "/usr/bin/"},
      {{"/usr/bin/", false, "", "relative"}, "/usr/bin/"},
      // Root may write in /usr/bin, and still gets its own data folder.
      {{"/usr/bin/", true, "", "/root", true}, "/root/.local/share/orvane/"},
  };
  // The failure message lists every input, so a failing row can be told apart from the others.
  for (const Case& c : cases) {
    const Surroundings& s = c.surroundings;
    EXPECT_EQ(folderFor(s), c.folder) << s.executableFolder << " writable " << s.mayWriteBeside
                                      << " XDG_DATA_HOME " << s.xdgDataHome << " HOME " << s.home;
  }
}

// Beside a read-only copy, its own list is read only while that folder is readable, is not a
// system folder and the data folder holds no saved list yet. A writable copy always reads beside
// itself.
TEST(AutosaveLocation, AReadOnlyCopyReadsItsOwnListUntilTheDataFolderHasOne) {
  struct Case {
    bool mayWrite, mayRead, system, savedExists;
    std::string readFrom;
  } cases[] = {
      {false, true, false, false, "/media/stick/"},  // the first start of a read-only copy
      {false, true, false, true, "/home/u/.local/share/orvane/"},    // its later starts
      {false, false, false, false, "/home/u/.local/share/orvane/"},  // nothing readable beside it
      {false, true, true, false, "/home/u/.local/share/orvane/"},    // a system folder's stray list
      {true, true, false, false, "/media/stick/"},                   // a writable copy, as ever
  };
  for (const Case& c : cases) {
    // The initializer is positional: executable folder, may write, XDG_DATA_HOME, HOME, system
    // folder, may read, saved exists.
    Surroundings s{"/media/stick/", c.mayWrite, "", "/home/u", c.system, c.mayRead, c.savedExists};
    EXPECT_EQ(autosave::readFolderFor(s), c.readFrom)
        << "writable " << c.mayWrite << " readable " << c.mayRead << " system " << c.system
        << " saved " << c.savedExists;
  }
}

// The standard bin folders match only exactly, so /usr/bin/sub/ is false. The configured folder
// matches itself and any folder below it by whole path parts, so /opt/orvane/binaries/ does not
// match. A relative configured folder matches nothing.
TEST(AutosaveLocation, SystemFoldersAreTheSystemsBinFoldersAndAnythingInTheConfiguredOne) {
  struct Case {
    std::string folder, bin;
    bool system;
  } cases[] = {
      {"/usr/bin/", "/opt/orvane/bin", true},
      {"/usr/local/bin/", "/usr", true},
      {"/bin/", "", true},
      {"/usr/bin/sub/", "/opt/x/bin", false},
      {"/usr/binary/", "/usr/bin", false},
      {"/opt/orvane/bin/", "/opt/orvane/bin", true},
      {"/opt/orvane/bin/tools/", "/opt/orvane/bin/", true},
      {"/opt/orvane/binaries/", "/opt/orvane/bin", false},
      {"/home/u/bin/", "relative/bin", false},
      {"/home/u/orvane/", "/usr/bin", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(autosave::isSystemFolder(c.folder, c.bin), c.system) << c.folder << " in " << c.bin;
  }
}

// The environment of one test, put back afterwards.
class Environment {
 public:
  // The value from before the first change is recorded before setenv overwrites it.
  void set(const char* name, const std::string& value) {
    remember(name);
    setenv(name, value.c_str(), 1);
  }
  void unset(const char* name) {
    remember(name);
    unsetenv(name);
  }
  // Each recorded name gets back its earlier value, or is unset again if it had none.
  ~Environment() {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }

 private:
  void remember(const char* name) {
    const char* value = std::getenv(name);
    saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(AutosaveLocation, SurroundingsComeFromTheExecutablesFolderAndTheEnvironment) {
  Environment env;
  env.set("XDG_DATA_HOME", "/data");
  env.set("HOME", "/home/u");
  char pattern[] = "/tmp/orvane-where-XXXXXX";
  // mkdtemp fills in the XXXXXX of pattern in place, which is why pattern is a writable array.
  const std::string folder = mkdtemp(pattern);
  Surroundings here = autosave::surroundingsOf(folder + "/orvane");
  // The folder is removed right after being read, so the last check below sees a folder that no
  // longer exists.
  std::filesystem::remove_all(folder);
  EXPECT_EQ(here.executableFolder, folder + "/");
  EXPECT_TRUE(here.mayWriteBeside);
  EXPECT_EQ(here.xdgDataHome, "/data");
  EXPECT_EQ(here.home, "/home/u");
  EXPECT_FALSE(here.systemFolder);
  // The newly made folder holds nothing, so there is nothing beside the executable to read.
  EXPECT_FALSE(here.mayReadBeside);
  EXPECT_TRUE(autosave::surroundingsOf("/usr/bin/orvane").systemFolder);
  // A folder that is not there takes nothing, whoever runs the test.
  EXPECT_FALSE(autosave::surroundingsOf(folder + "/orvane").mayWriteBeside);
}

TEST(AutosaveLocation, MakeFolderMakesTheMissingFoldersPrivateAndLeavesAnExistingOneAlone) {
  TempDir temp;
  const std::string data = temp / "home/.local/share/orvane/";
  // Every missing folder along the path is created here with mode 0700.
  autosave::makeFolder(data);
  ASSERT_TRUE(std::filesystem::is_directory(data));
  // Masking with 0777 keeps only the permission bits of st_mode.
  struct stat info {};
  ASSERT_EQ(stat(data.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // The existing folder is set to 0750, so it can be seen whether makeFolder changes its mode.
  ASSERT_EQ(chmod(temp.path().c_str(), 0750), 0);
  autosave::makeFolder(temp.path() + "/");
  ASSERT_EQ(stat(temp.path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0750u);
}

// The executable's folder is missing and XDG_DATA_HOME is set, so the autosave goes to
// XDG_DATA_HOME/orvane/cur.lst. The first start finds no list and shows one error box. The close
// creates the data folder and writes the list with CRLF line ends, without creating the missing
// executable folder.
TEST_F(HeadTest, AnExecutableWhoseFolderTakesNoFileKeepsThePlaylistInTheUsersDataFolder) {
  Environment env;
  env.set("XDG_DATA_HOME", folder + "/data");
  // A folder that does not exist takes no file, whoever runs the test.
  const std::string autosave = folder + "/data/orvane/cur.lst";
  // Wrapped in a lambda so the second start repeats exactly the same construction, host and path
  // check.
  auto start = [&] {
    head = std::make_unique<THeadForm>(platform, device, wave, instruction,
                                       folder + "/missing/orvane");
    head->setHost(&host);
    EXPECT_EQ(head->AutosavePath(), autosave);
    head->FormCreate();
  };
  start();
  EXPECT_EQ(platform.errors(), std::vector<std::string>{"Error reading playlist"});
  engine().AddFiles(std::vector<std::string>{"/a.mp3"});
  head->close();
  EXPECT_EQ(readFile(autosave), "/a.mp3\r\n") << "the close made the folder and wrote there";
  EXPECT_FALSE(std::filesystem::exists(folder + "/missing"));

  // The next start reads where the close wrote.
  platform.boxes.clear();
  // This start reads the list the close wrote, so no box appears and the list holds its single
  // entry.
  start();
  EXPECT_TRUE(platform.boxes.empty());
  EXPECT_EQ(head->list.count(), 1);
}

}  // namespace

// Opening: which files open, what a refused open leaves, and how a playlist
// line becomes a file.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>

#include "device_test.h"
#include "test_media.h"

namespace fs = std::filesystem;
using media::EMCIDeviceError;

namespace {

// A file of a kind no sound is read from, made once; its open would wait for
// a writer (a FIFO) or fail in the source (a socket).
std::string fifo() {
  static const std::string path = testmedia::folder() + "/pipe.mp3";
  if (!fs::exists(path)) mkfifo(path.c_str(), 0600);
  return path;
}

std::string socketFile() {
  static const std::string path = testmedia::folder() + "/socket.wav";
  if (fs::exists(path)) return path;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  close(fd);
  return path;
}

struct BadFile {
  const char* what;
  std::function<std::string()> path;
};

const BadFile kBadFiles[] = {
    {"missing", [] { return testmedia::folder() + "/no such file.mp3"; }},
    {"folder", [] { return testmedia::folder(); }},
    {"FIFO named .mp3", fifo},
    {"socket named .wav", socketFile},
    {"device", [] { return std::string("/dev/zero"); }},
    {"empty", [] { return testmedia::bytesFile("empty.wav", ""); }},
    {"random bytes",
     [] { return testmedia::bytesFile("noise.mp3", testmedia::randomBytes(20000)); }},
    {"text named .wav",
     [] { return testmedia::bytesFile("notes.wav", std::string(40, 'x') + "\nplain text\n"); }},
    {"zip archive",
     [] { return testmedia::bytesFile("packed.mp3", "PK\3\4" + testmedia::randomBytes(3000)); }},
    {"mp3 cut inside its first frame",
     [] { return testmedia::bytesFile("stub.mp3", testmedia::bytesOf(testmedia::mp3(), 200)); }},
};

}  // namespace

TEST_F(DeviceTest, RefusedOpenLeavesNothingOpenAndEndsThePlayBefore) {
  for (const BadFile& bad : kBadFiles) {
    SCOPED_TRACE(bad.what);
    open(testmedia::wav());
    device->DevicePlay();
    reports.clear();

    device->FileName = bad.path();
    EXPECT_THROW(device->DeviceOpen(), EMCIDeviceError);
    EXPECT_EQ(device->DeviceMode(), media::ModeNotReady);
    EXPECT_THROW(device->DevicePlay(), EMCIDeviceError);

    // The play that the open closed reports once, and finds nothing open.
    ASSERT_TRUE(waitForReports(1));
    ui.pumpFor(50ms);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].mode, media::ModeNotReady);
    EXPECT_EQ(reports[0].length, -1);
  }
}

TEST_F(DeviceTest, WithNothingOpenOnlyCloseModeAndPositionAnswer) {
  auto expectNoDevice = [&] {
    for (auto command : std::initializer_list<std::function<void()>>{
             [&] { device->DevicePlay(); }, [&] { device->DevicePause(); },
             [&] { device->DeviceStop(); }, [&] { device->DeviceSeek(10); },
             [&] { device->DeviceLength(); }}) {
      try {
        command();
        ADD_FAILURE() << "no error with nothing open";
      } catch (const EMCIDeviceError& e) {
        EXPECT_STREQ(e.what(), media::kNoDeviceOpen);
      }
    }
    EXPECT_NO_THROW(device->DeviceClose());
    EXPECT_NO_THROW(device->DevicePosition());
    EXPECT_EQ(device->DeviceMode(), media::ModeNotReady);
  };
  expectNoDevice();
  open(testmedia::wav());
  EXPECT_EQ(device->DeviceMode(), media::ModeStopped);
  device->DeviceClose();
  expectNoDevice();
  ui.pumpFor(20ms);
  EXPECT_TRUE(reports.empty()) << "no play asked for a report";
}

namespace {

// Runs the test in a fresh working folder.
class InFolder {
 public:
  InFolder() : old_(fs::current_path()) {
    fs::path here = fs::path(testmedia::folder()) / ("cwd" + std::to_string(++count_));
    fs::create_directories(here);
    fs::current_path(here);
  }
  ~InFolder() { fs::current_path(old_); }

 private:
  fs::path old_;
  static inline int count_ = 0;
};

void copyTo(const std::string& from, const fs::path& to) {
  if (to.has_parent_path()) fs::create_directories(to.parent_path());
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

}  // namespace

// Every name is a file, relative to the working folder when not absolute,
// whatever it looks like: the device plays the file put there.
TEST_F(DeviceTest, NamesAreFilesNeverUris) {
  open(testmedia::wav());
  const int32_t length = device->DeviceLength();
  device->DeviceClose();

  const char* const names[] = {
      "with spaces.wav", "ünïcödé.wav", "bad \xff\xfe bytes.wav", "#hash.wav",          "what?.wav",
      "100%.wav",        "%41.wav",     "http://localhost/x.mp3", "file:///etc/passwd",
  };
  for (const char* name : names) {
    SCOPED_TRACE(name);
    InFolder here;
    fs::path relative(name);
    copyTo(testmedia::wav(), relative.lexically_normal());
    open(name);
    EXPECT_EQ(device->DeviceLength(), length);
    open((fs::current_path() / relative).string());  // the same, absolute
    EXPECT_EQ(device->DeviceLength(), length);
    device->DeviceClose();
  }
}

TEST_F(DeviceTest, AUriToAFileThatExistsIsNotOpened) {
  InFolder here;
  device->FileName = "file://" + testmedia::wav();
  EXPECT_THROW(device->DeviceOpen(), EMCIDeviceError);
  EXPECT_EQ(device->DeviceMode(), media::ModeNotReady);
}

// A file tried first (a remote's Next) is opened from what the try made
// ready; the open still answers for the file as it is then: one that changed
// since is opened afresh, one the try could not open is refused all the same,
// and any other file opens as ever.
TEST_F(DeviceTest, AnOpenAfterATryAnswersForTheFileAsItIsThen) {
  const std::string path = testmedia::folder() + "/tried then changed.wav";
  fs::copy_file(testmedia::wav(), path, fs::copy_options::overwrite_existing);
  const std::string noise = testmedia::bytesFile("tried noise.wav", testmedia::randomBytes(5000));
  const struct {
    const char* what;
    std::string tried, opened;
    std::function<void()> meanwhile;
    int32_t lengthMs;  // -1: refused
  } cases[] = {
      {"the file tried", testmedia::longWav(), testmedia::longWav(), [] {}, 1200},
      {"changed since", path, path,
       [&] { fs::copy_file(testmedia::fourWav(), path, fs::copy_options::overwrite_existing); },
       4000},
      {"refused", noise, noise, [] {}, -1},
      {"another file", testmedia::longWav(), testmedia::wav(), [] {}, 500},
      {"with a picture", testmedia::avi(), testmedia::avi(), [] {}, 500},
  };
  open(testmedia::fourWav());
  device->DevicePlay();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<bool> plays;
    device->DeviceTryFile(c.tried, [&](bool answer) { plays = answer; });
    ASSERT_TRUE(ui.pumpUntil([&] { return plays.has_value(); }, 20s));
    EXPECT_EQ(*plays, c.lengthMs >= 0);
    c.meanwhile();
    device->DeviceClose();
    if (c.lengthMs < 0) {
      EXPECT_THROW(open(c.opened), EMCIDeviceError);
      EXPECT_EQ(device->DeviceMode(), media::ModeNotReady);
      open(testmedia::fourWav());
      continue;
    }
    open(c.opened);
    EXPECT_NEAR(device->DeviceLength(), c.lengthMs, 60);
    device->DevicePlay();
    EXPECT_EQ(device->DeviceMode(), media::ModePlaying);
  }
}

// Where sound and picture go: the sound server, the video window, a sound
// server that dies mid-play, and a machine with neither display nor sound.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "commands.h"
#include "device_test.h"
#include "test_media.h"

using media::ModePlaying;
using media::ModeStopped;
using std::chrono::steady_clock;

namespace {

// Checks now and then (the checks start programs) while the queue is pumped.
bool eventually(UiQueue& ui, const std::function<bool()>& check,
                std::chrono::milliseconds timeout) {
  auto deadline = steady_clock::now() + timeout;
  for (;;) {
    ui.pump();
    if (check()) return true;
    if (steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
}

// This process's streams on the sound server, and how many of them play.
struct Streams {
  int open = 0, playing = 0;
};

Streams ourStreams() {
  std::istringstream list(output("pactl list sink-inputs"));
  const std::string ours = "application.process.id = \"" + std::to_string(getpid()) + "\"";
  Streams streams;
  bool corked = false;
  for (std::string line; std::getline(list, line);) {
    if (line.find("Corked: ") != std::string::npos) corked = line.find("yes") != std::string::npos;
    if (line.find(ours) == std::string::npos) continue;  // the block's process comes after Corked
    ++streams.open;
    streams.playing += !corked;
  }
  return streams;
}

// What the device hands the program's picture window, in the order it comes.
class PictureRecord : public media::PictureOutput {
 public:
  void open(const std::string& fileName) override {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back("open " + fileName);
  }
  void close() override {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back("close");
  }
  void frame(const uint8_t* pixels, int width, int height, int stride) override {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string picture(reinterpret_cast<const char*>(pixels),
                        static_cast<size_t>(stride) * height);
    std::string event = "frame " + std::to_string(width) + "x" + std::to_string(height);
    if (picture != last_) ++distinct_;
    last_ = std::move(picture);
    if (events_.empty() || events_.back() != event) events_.push_back(event);
  }
  std::vector<std::string> events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  int distinctFrames() {
    std::lock_guard<std::mutex> lock(mutex_);
    return distinct_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> events_;  // runs of frames of one size are one event
  std::string last_;
  int distinct_ = 0;
};

// A sound server of the test's own, on a socket of its own, to be killed.
class PrivateSoundServer {
 public:
  PrivateSoundServer() {
    dir_ = testmedia::folder() + "/pulse";
    std::filesystem::create_directories(dir_ + "/runtime");
    std::filesystem::create_directories(dir_ + "/home");
    std::filesystem::permissions(dir_ + "/runtime", std::filesystem::perms::owner_all);
    std::vector<std::string> args = {"pulseaudio",
                                     "-n",
                                     "--daemonize=no",
                                     "--exit-idle-time=-1",
                                     "--disallow-exit",
                                     "--use-pid-file=no",
                                     "--load=module-native-protocol-unix socket=" + socket(),
                                     "--load=module-null-sink sink_name=doomed"};
    std::vector<std::string> env = {
        "XDG_RUNTIME_DIR=" + dir_ + "/runtime", "PULSE_RUNTIME_PATH=" + dir_ + "/runtime",
        "HOME=" + dir_ + "/home", std::string("PATH=") + std::getenv("PATH")};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "pulseaudio", &quiet, nullptr, pointers(args).data(),
                     pointers(env).data()) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&quiet);
  }
  ~PrivateSoundServer() { kill(); }

  std::string socket() const { return dir_ + "/runtime/native"; }
  bool ready() const {
    for (int i = 0; pid_ > 0 && i < 100; ++i) {
      if (succeeds("pactl --server=unix:" + socket() + " info")) return true;
      std::this_thread::sleep_for(30ms);
    }
    return false;
  }
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  static std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& s : strings) result.push_back(s.data());
    result.push_back(nullptr);
    return result;
  }

  std::string dir_;
  pid_t pid_ = -1;
};

}  // namespace

TEST_F(DeviceTest, PlaysThroughTheSoundServer) {
  ASSERT_TRUE(succeeds("pactl info")) << "needs a PulseAudio server; tools/test starts one";
  media::GstMediaOptions options = quiet();
  options.audioSink.clear();  // the system's own output
  device = make(options);
  open(testmedia::longWav());
  EXPECT_EQ(ourStreams().playing, 0);
  device->DevicePlay();
  EXPECT_TRUE(eventually(
      ui, [] { return ourStreams().playing == 1; }, 1s));
  EXPECT_NE(output("pactl list sink-inputs short"), "");
  ASSERT_TRUE(waitForReports(1));
  EXPECT_EQ(reports[0].position, reports[0].length);
  EXPECT_TRUE(eventually(
      ui, [] { return ourStreams().playing == 0; }, 1s))
      << "rests at the end";
  device->DeviceClose();
  EXPECT_TRUE(eventually(
      ui, [] { return ourStreams().open == 0; }, 1s));
}

TEST_F(DeviceTest, AVideoFileShowsItsMovingPictureFromItsOpenToItsClose) {
  PictureRecord pictures;
  media::GstMediaOptions options = quiet();
  options.picture = &pictures;
  device = make(options);
  const std::string avi = testmedia::avi();
  open(avi);
  // The first picture comes with the open, before the window is asked for.
  EXPECT_EQ(pictures.events(), (std::vector<std::string>{"frame 176x144", "open " + avi}));
  device->DevicePlay();
  ASSERT_TRUE(waitForReports(1));
  EXPECT_GT(pictures.distinctFrames(), 5) << "the ball moves";
  device->DeviceClose();
  const std::vector<std::string> closed = pictures.events();
  ASSERT_FALSE(closed.empty());
  EXPECT_EQ(closed.back(), "close");
  // A sound file after it shows nothing, and nothing comes after the close.
  open(testmedia::wav());
  device->DevicePlay();
  ASSERT_TRUE(waitForReports(2));
  device->DeviceClose();
  EXPECT_EQ(pictures.events(), closed);
}

// Its sound would play under a picture window that never shows.
TEST_F(DeviceTest, AVideoWhosePictureNoDecoderReadsIsRefused) {
  PictureRecord pictures;
  media::GstMediaOptions options = quiet();
  options.picture = &pictures;
  device = make(options);
  device->FileName = testmedia::undecodableAvi();
  EXPECT_THROW(device->DeviceOpen(), media::EMCIDeviceError);
  EXPECT_EQ(device->DeviceMode(), media::ModeNotReady);
  EXPECT_EQ(pictures.events(), std::vector<std::string>{});
  open(testmedia::avi());  // the same file with a picture that plays
  EXPECT_EQ(pictures.events().back(), "open " + testmedia::avi());
  device.reset();  // closes the picture, which the test holds
  EXPECT_EQ(pictures.events().back(), "close");
}

TEST_F(DeviceTest, ASoundServerThatDiesMidPlayStopsTheEntryWithItsReport) {
  PrivateSoundServer server;
  ASSERT_TRUE(server.ready()) << "pulseaudio did not start";
  media::GstMediaOptions options = quiet();
  options.audioSink = "pulsesink server=unix:" + server.socket();
  device = make(options);
  open(testmedia::longWav());
  device->DevicePlay();
  // The sound starts at once, later on a busy machine.
  ASSERT_TRUE(eventually(
      ui, [this] { return device->DevicePosition() > 100; }, 5s));
  ASSERT_EQ(device->DeviceMode(), ModePlaying);
  const int32_t reached = device->DevicePosition();  // as the seek bar's timer reads it

  server.kill();
  ASSERT_TRUE(waitForReports(1));
  EXPECT_EQ(reports[0].mode, ModeStopped);
  EXPECT_GE(reports[0].position, reached);
  EXPECT_LT(reports[0].position, reports[0].length);

  // Still open and stopped; a play is refused, and reports so.
  device->DevicePlay();
  ASSERT_TRUE(waitForReports(2));
  EXPECT_EQ(device->DeviceMode(), ModeStopped);
  device->DeviceClose();
  EXPECT_EQ(device->DeviceMode(), media::ModeNotReady);
}

// Runs in a CTest entry of its own, without a display or a sound server.
class Headless : public DeviceTest {};

// Whether ALSA sees a sound card here (/proc/asound/cards says so).
bool soundCardPresent() {
  std::ifstream cards("/proc/asound/cards");
  std::string first;
  return cards && std::getline(cards, first) && first.find("no soundcards") == std::string::npos;
}

// With no sound server and no sound card the system's output would play into
// a fakesink: the entry would run on in silence as if it played. Every file
// with sound is refused at its open instead, and the next open looks again,
// so a sound server that starts later is found.
TEST_F(Headless, RefusesSoundThatCanGoNowhereUntilASoundServerAnswers) {
  const char* display = std::getenv("DISPLAY");
  if ((display != nullptr && *display != '\0') || succeeds("pactl info") || soundCardPresent())
    GTEST_SKIP() << "needs neither a display, a sound server nor a sound card";
  device = make({});  // the system's output; pictures dropped
  for (auto path : {testmedia::wav, testmedia::avi}) {
    SCOPED_TRACE(path());
    device->FileName = path();
    EXPECT_THROW(device->DeviceOpen(), media::EMCIDeviceError);
    EXPECT_EQ(device->DeviceMode(), media::ModeNotReady);
  }
  PrivateSoundServer server;
  ASSERT_TRUE(server.ready()) << "pulseaudio did not start";
  // Nothing but the test's main thread reads the environment now.
  setenv("PULSE_SERVER", ("unix:" + server.socket()).c_str(), 1);
  open(testmedia::wav());
  device->DevicePlay();
  ASSERT_TRUE(waitForReports(1));
  EXPECT_EQ(reports[0].position, reports[0].length);
}

// Each test here has a sound server of its own, or none: servers that come
// late, go, come back, and sinks that change places. Nothing may wait on the
// server, ever.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "pulse_support.h"
#include "volume/pulse/pulse_wave_out.h"

namespace volume {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using std::chrono::steady_clock;
using testing::pactl;
using testing::waitFor;

// What a call that waits on nothing may take: far above what it takes, so that
// a loaded machine (the suite runs side by side) does not trip it.
constexpr auto kQuick = milliseconds(500);

std::string nameOf(PulseWaveOut& waveOut) {
  WaveOutCaps caps;
  return waveOut.GetDevCaps(0, caps) ? caps.name : "(none)";
}

// The device is there for the whole run; without a server it reads nothing
// and takes no write.
void expectNoServer(PulseWaveOut& waveOut) {
  const auto start = steady_clock::now();
  EXPECT_EQ(waveOut.GetNumDevs(), 1u);
  WaveOutCaps caps;
  EXPECT_TRUE(waveOut.GetDevCaps(0, caps));
  EXPECT_TRUE(caps.dwSupport & WAVECAPS_VOLUME);
  uint32_t volume = 0;
  EXPECT_FALSE(waveOut.GetVolume(0, volume));
  EXPECT_FALSE(waveOut.SetVolume(0, 0x80008000));
  EXPECT_LT(steady_clock::now() - start, kQuick);
}

// A press at the slider's left end, as the window makes it, must silence
// both channels of the sink.
void expectSilenceReaches(PulseWaveOut& waveOut, const std::string& sink) {
  uint32_t volume = 0;
  ASSERT_TRUE(waitFor([&] { return waveOut.GetVolume(0, volume); }, seconds(5)))
      << "no volume within 5 s";
  ASSERT_TRUE(waveOut.SetVolume(0, 0));
  EXPECT_TRUE(waitFor([&] {
    return testing::sinkChannels(sink) == std::vector<uint32_t>{0, 0};
  })) << ::testing::PrintToString(testing::sinkChannels(sink));
}

TEST(PulseServer, NoServerMeansADeviceThatAnswersNothingAtOnce) {
  testing::PrivateEnvironment empty;
  const auto start = steady_clock::now();
  PulseWaveOut waveOut("orvane-test", nullptr);
  EXPECT_LT(steady_clock::now() - start, kQuick);
  expectNoServer(waveOut);
}

// A socket that takes the connection and never answers, as a stuck server
// would: nothing waits for it, the construction and destruction included.
TEST(PulseServer, AServerThatNeverAnswersIsNeverWaitedFor) {
  testing::PrivateEnvironment environment;
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = (environment.runtime() / "native").string();
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);

  const auto start = steady_clock::now();
  {
    PulseWaveOut waveOut("orvane-test", nullptr);
    expectNoServer(waveOut);
  }
  EXPECT_LT(steady_clock::now() - start, seconds(1));
  close(listener);
}

// The server comes up after the player, goes (as a crash or a restart ends
// it) and comes back: each time the one device works again by itself, and
// the window is told once the volume is there to show.
TEST(PulseServer, AServerThatComesLateGoesAndComesBackIsFollowed) {
  testing::PrivateServer server({testing::NullSink{"orvane_private", "OrvanePrivate"}});
  ASSERT_TRUE(server.started());
  server.kill();

  testing::PostQueue posts;
  int changes = 0;
  PulseWaveOut waveOut("orvane-test", posts.poster());
  waveOut.OnVolumeChange = [&] { ++changes; };
  expectNoServer(waveOut);

  ASSERT_TRUE(server.start());
  expectSilenceReaches(waveOut, "orvane_private");
  posts.runPosted();
  EXPECT_EQ(changes, 1) << "told once, when the volume came";
  EXPECT_EQ(nameOf(waveOut), "OrvanePrivate");

  server.kill();
  EXPECT_TRUE(waitFor([&] {
    uint32_t volume = 0;
    waveOut.SetVolume(0, 0x20002000);  // while the loss is not yet noticed, too
    return !waveOut.GetVolume(0, volume);
  }));
  expectNoServer(waveOut);

  ASSERT_TRUE(server.start());  // the sink comes back at 100%
  uint32_t volume = 0;
  EXPECT_TRUE(waitFor([&] { return waveOut.GetVolume(0, volume); }, seconds(5)));
  EXPECT_EQ(volume, 0xFFFFFFFF);
  posts.runPosted();
  EXPECT_EQ(changes, 2) << "the volume after the restart is news";
  expectSilenceReaches(waveOut, "orvane_private");
}

// The first server reached is the one the device stays with: while it is
// gone, another that libpulse would take (listed next, as the system-wide
// server is) is never used, and once it is back the device is there again.
TEST(PulseServer, AReconnectGoesBackToTheServerFirstReached) {
  testing::PrivateServer other({testing::NullSink{"orvane_other", "OrvaneOther"}});
  testing::PrivateServer first({testing::NullSink{"orvane_first", "OrvaneFirst"}});
  ASSERT_TRUE(other.started() && first.started());
  // The environments made for the servers put the variable back.
  setenv("PULSE_SERVER", (first.address() + " " + other.address()).c_str(), 1);
  PulseWaveOut waveOut("orvane-test", nullptr);
  ASSERT_TRUE(waitFor([&] { return nameOf(waveOut) == "OrvaneFirst"; }, seconds(5)));

  first.kill();
  uint32_t volume = 0;
  ASSERT_TRUE(waitFor([&] { return !waveOut.GetVolume(0, volume); }));
  // Several tries of the back-off go by.
  EXPECT_FALSE(waitFor([&] { return waveOut.GetVolume(0, volume); }, milliseconds(2500)))
      << "reached " << nameOf(waveOut);

  ASSERT_TRUE(first.start());
  EXPECT_TRUE(waitFor([&] { return waveOut.GetVolume(0, volume); }, seconds(5)));
  EXPECT_EQ(nameOf(waveOut), "OrvaneFirst");
  expectSilenceReaches(waveOut, "orvane_first");
}

// The device follows the server's default sink: its name, its volume and
// where a write goes.
TEST(PulseServer, TheDeviceFollowsTheDefaultSink) {
  testing::PrivateServer server({{"orvane_one", "OrvaneOne"}, {"orvane_two", "OrvaneTwo"}});
  ASSERT_TRUE(server.started());
  ASSERT_TRUE(pactl("set-default-sink orvane_two"));
  ASSERT_TRUE(pactl("set-sink-volume orvane_one 8192 8192"));
  testing::PostQueue posts;
  int changes = 0;
  PulseWaveOut waveOut("orvane-test", posts.poster());
  waveOut.OnVolumeChange = [&] { ++changes; };
  ASSERT_TRUE(waitFor([&] { return nameOf(waveOut) == "OrvaneTwo"; }, seconds(5)));

  ASSERT_TRUE(waveOut.SetVolume(0, 0x10002000));  // right 4096, left 8192
  EXPECT_TRUE(waitFor([] {
    return testing::sinkChannels("orvane_two") == std::vector<uint32_t>{8192, 4096};
  }));
  EXPECT_EQ(testing::sinkChannels("orvane_one"), (std::vector<uint32_t>{8192, 8192}));

  posts.runPosted();
  changes = 0;
  ASSERT_TRUE(pactl("set-default-sink orvane_one"));
  EXPECT_TRUE(waitFor([&] { return nameOf(waveOut) == "OrvaneOne"; })) << nameOf(waveOut);
  uint32_t volume = 0;
  ASSERT_TRUE(waveOut.GetVolume(0, volume));
  EXPECT_EQ(volume, 0x20002000u);
  EXPECT_TRUE(waitFor([&] { return posts.runPosted() > 0 || changes > 0; }));
  EXPECT_EQ(changes, 1) << "the new default output's volume is news";
  expectSilenceReaches(waveOut, "orvane_one");
  EXPECT_EQ(testing::sinkChannels("orvane_two"), (std::vector<uint32_t>{8192, 4096}));
}

}  // namespace
}  // namespace volume

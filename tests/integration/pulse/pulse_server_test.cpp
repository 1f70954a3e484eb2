// Each test here has a sound server of its own, or none: servers that come
// and go, sinks that appear and change places.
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
using std::chrono::steady_clock;
using testing::Pactl;
using testing::WaitFor;

std::string NameOf(PulseWaveOut& waveOut, uint32_t device) {
  WaveOutCaps caps;
  return waveOut.GetDevCaps(device, caps) ? caps.name : "(none)";
}

// Without a server the answer comes as soon as the connection is refused,
// not when the start-up wait runs out.
TEST(PulseServer, NoServerMeansNoDeviceAtOnce) {
  testing::PrivateEnvironment empty;
  const auto start = steady_clock::now();
  PulseWaveOut waveOut("orvane-test", std::chrono::seconds(10));
  EXPECT_EQ(waveOut.GetNumDevs(), 0u);
  EXPECT_LT(steady_clock::now() - start, std::chrono::seconds(2));
  uint32_t volume = 0;
  EXPECT_FALSE(waveOut.GetVolume(0, volume));
  EXPECT_FALSE(waveOut.SetVolume(0, 0x80008000));
}

// A socket that takes the connection and never answers, as a stuck server
// would: start-up gives up after its wait, and nothing after that waits.
TEST(PulseServer, AServerThatNeverAnswersIsWaitedForOnlyTheStartupWait) {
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
    PulseWaveOut waveOut("orvane-test", milliseconds(300));
    EXPECT_EQ(waveOut.GetNumDevs(), 0u);
    EXPECT_GE(steady_clock::now() - start, milliseconds(300));
    EXPECT_FALSE(waveOut.SetVolume(0, 0));
  }
  EXPECT_LT(steady_clock::now() - start, std::chrono::seconds(3));
  close(listener);
}

TEST(PulseServer, AServerKilledWhileConnectedLeavesNoDeviceAndNoHang) {
  testing::PrivateServer server({testing::NullSink{"orvane_private", "OrvanePrivate"}});
  ASSERT_TRUE(server.started());
  PulseWaveOut waveOut("orvane-test", std::chrono::seconds(5));
  ASSERT_EQ(waveOut.GetNumDevs(), 1u);
  ASSERT_TRUE(waveOut.SetVolume(0, 0x40004000));

  server.Kill();
  uint32_t volume = 0;
  EXPECT_TRUE(WaitFor([&] {
    waveOut.SetVolume(0, 0x20002000);  // while the loss is not yet noticed, too
    waveOut.GetVolume(0, volume);
    return waveOut.GetNumDevs() == 0;
  }));
  EXPECT_FALSE(waveOut.GetVolume(0, volume));
  EXPECT_FALSE(waveOut.SetVolume(0, 0x20002000));
  WaveOutCaps caps;
  EXPECT_FALSE(waveOut.GetDevCaps(0, caps));
}

// Device 0 follows the server's default sink; sinks come and go; a write to
// a device reaches its own sink only.
TEST(PulseServer, DevicesFollowTheServersSinks) {
  testing::PrivateServer server({{"orvane_one", "OrvaneOne"}, {"orvane_two", "OrvaneTwo"}});
  ASSERT_TRUE(server.started());
  ASSERT_TRUE(Pactl("set-default-sink orvane_two"));
  PulseWaveOut waveOut("orvane-test", std::chrono::seconds(5));
  ASSERT_EQ(waveOut.GetNumDevs(), 2u);
  EXPECT_EQ(NameOf(waveOut, 0), "OrvaneTwo");
  EXPECT_EQ(NameOf(waveOut, 1), "OrvaneOne");

  ASSERT_TRUE(waveOut.SetVolume(1, 0x10002000));  // right 4096, left 8192
  EXPECT_TRUE(WaitFor([] {
    return testing::SinkChannels("orvane_one") == std::vector<uint32_t>{8192, 4096};
  }));
  EXPECT_EQ(testing::SinkChannels("orvane_two"), (std::vector<uint32_t>{65536, 65536}));

  ASSERT_TRUE(Pactl("set-default-sink orvane_one"));
  EXPECT_TRUE(WaitFor([&] { return NameOf(waveOut, 0) == "OrvaneOne"; })) << NameOf(waveOut, 0);
  EXPECT_EQ(NameOf(waveOut, 1), "OrvaneTwo");

  const std::optional<std::string> module = Pactl(
      "load-module module-null-sink sink_name=orvane_three "
      "sink_properties=device.description=OrvaneThree");
  ASSERT_TRUE(module);
  EXPECT_TRUE(WaitFor([&] { return waveOut.GetNumDevs() == 3; }));
  EXPECT_EQ(NameOf(waveOut, 2), "OrvaneThree");
  ASSERT_TRUE(Pactl("unload-module " + *module));
  EXPECT_TRUE(WaitFor([&] { return waveOut.GetNumDevs() == 2; }));
  EXPECT_EQ(NameOf(waveOut, 1), "OrvaneTwo");
}

}  // namespace
}  // namespace volume

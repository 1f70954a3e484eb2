// The MPRIS mapping over a fake player: the state as MPRIS names it, track
// ids per opening, microseconds, seeks and positions against the length,
// and requests that the player's own capabilities gate.
#include "mpris/media_controls.h"

#include <gtest/gtest.h>

#include <cmath>

#include "mpris/fake_player.h"

namespace {

using head::Playback;

// SetUp fills the fake player. run clears its command list, so each call returns only what that
// one request sent.
class Controls : public ::testing::Test {
 public:
  // An entry of 5 s playing at 1 s, the second of three.
  void SetUp() override {
    player.mode = Playback::Playing;
    player.count = 3;
    player.index = 1;
    player.file = "/m/01 - a b.mp3";
    player.serial = 7;
    // Length and position are in milliseconds: the state reports them times 1000, and seeks are
    // sent in milliseconds.
    player.length = 5000;
    player.position = 1000;
  }
  std::vector<std::string> run(const std::function<void(mpris::MediaControls&)>& request) {
    player.commands.clear();
    request(controls);
    return player.commands;
  }

  FakePlayer player;
  // Declared after player, so it is built over a fake that already exists.
  mpris::MediaControls controls{player};
};

// The cover path comes back as a file URI with its space escaped. A tag added later makes the
// state unequal to the earlier copy, and clearing the file leaves no track at all.
TEST_F(Controls, TheFilesTitleTagNamesTheTrackAndItsPictureIsAFileUri) {
  player.tags.title = "Song";
  player.tags.artists = {"Band"};
  player.tags.coverFile = "/cache/orvane/cover 1.jpg";
  mpris::PlayerState s = controls.state();
  ASSERT_TRUE(s.track);
  EXPECT_EQ(s.track->title, "Song");
  EXPECT_EQ(s.track->tags.artists, std::vector<std::string>{"Band"});
  EXPECT_EQ(s.track->tags.coverFile, "file:///cache/orvane/cover%201.jpg");
  mpris::PlayerState before = s;
  player.tags.album = "Record";
  EXPECT_NE(controls.state(), before) << "a tag that arrives changes the state once";
  player.file.clear();
  EXPECT_FALSE(controls.state().track);
}

TEST_F(Controls, TheStateNamesThePlayersReadings) {
  mpris::PlayerState s = controls.state();
  EXPECT_EQ(s.playbackStatus, "Playing");
  EXPECT_EQ(s.loopStatus, "Playlist");
  // The expected volume is a level out of 255.
  EXPECT_DOUBLE_EQ(s.volume, 128 / 255.0);
  ASSERT_TRUE(s.track);
  EXPECT_EQ(s.track->trackId, "/org/orvane/track/7");
  // With no title tag, the title falls back to the file name without its folder.
  EXPECT_EQ(s.track->title, "01 - a b.mp3");
  EXPECT_EQ(s.track->url, "file:///m/01%20-%20a%20b.mp3");
  EXPECT_EQ(s.track->lengthMicroseconds, 5000000);
  EXPECT_EQ(controls.positionMicroseconds(), 1000000);
  EXPECT_TRUE(s.canGoNext && s.canGoPrevious && s.canPlay && s.canPause && s.canSeek);

  // Pausing turns canSeek off, one gives loop status "Track", no level gives volume 0, and a new
  // serial gives a new track id.
  player.mode = Playback::Paused;
  player.one = true;
  player.level.reset();
  player.serial = 8;
  s = controls.state();
  EXPECT_EQ(s.playbackStatus, "Paused");
  EXPECT_EQ(s.loopStatus, "Track");
  EXPECT_EQ(s.volume, 0) << "no volume device: 0";
  EXPECT_EQ(s.track->trackId, "/org/orvane/track/8") << "each opening its own id";
  EXPECT_FALSE(s.canSeek);

  player.file.clear();
  player.one = player.all = false;
  EXPECT_FALSE(controls.state().track);
  EXPECT_EQ(controls.state().loopStatus, "None");
}

// Offsets in microseconds are added to the 1000 ms position and clamped to [0, 5000]. 2500000
// gives 1000 + 2500 = 3500. 3999999 truncates to 3999 ms, giving 4999. A 4000000 offset lands
// exactly on 5000.
TEST_F(Controls, SeeksAreRelativeAndClampedToTheEntry) {
  const std::pair<int64_t, const char*> seeks[] = {
      {2500000, "seekTo 3500"},  {-9000000, "seekTo 0"},
      {3999999, "seekTo 4999"},  {4000000, "seekTo 5000"},  // the end: the player ends the entry
      {60000000, "seekTo 5000"},
  };
  for (auto [offset, expected] : seeks) {
    EXPECT_EQ(run([offset](auto& c) { c.seek(offset); }), std::vector<std::string>{expected})
        << offset;
  }
  player.mode = Playback::Paused;
  EXPECT_TRUE(run([](auto& c) { c.seek(1000000); }).empty()) << "CanSeek false: nothing";
}

// The id must be the track id for the current serial. The position must lie in 0 to 5000000
// inclusive and is sent in milliseconds. When stopped, nothing is sent.
TEST_F(Controls, SetPositionOnlyForTheOpenEntryAndWithinItsLength) {
  const std::tuple<const char*, int64_t, std::vector<std::string>> cases[] = {
      {"/org/orvane/track/7", 4000000, {"seekTo 4000"}},
      {"/org/orvane/track/7", 5000000, {"seekTo 5000"}},  // exactly the length: ends it
      {"/org/orvane/track/7", 5000001, {}},
      {"/org/orvane/track/7", -1, {}},
      {"/org/orvane/track/6", 1000000, {}},  // an older opening, perhaps of the same file
      {"/org/mpris/MediaPlayer2/Track/7", 1000000, {}},
  };
  for (const auto& [id, at, expected] : cases) {
    EXPECT_EQ(run([id = id, at = at](auto& c) { c.setPosition(id, at); }), expected)
        << id << " " << at;
  }
  player.mode = Playback::Stopped;
  EXPECT_TRUE(run([](auto& c) { c.setPosition("/org/orvane/track/7", 0); }).empty());
}

// Only Playing sends pause; Paused and Stopped both send play.
TEST_F(Controls, PlayPauseTogglesOnThePlayersMode) {
  EXPECT_EQ(run([](auto& c) { c.playPause(); }), std::vector<std::string>{"pause"});
  for (Playback mode : {Playback::Paused, Playback::Stopped}) {
    player.mode = mode;
    EXPECT_EQ(run([](auto& c) { c.playPause(); }), std::vector<std::string>{"play"});
  }
}

TEST_F(Controls, LoopStatusVolumeAndShuffleAreCheckedAndConverted) {
  // Names are matched exactly, so "track" is refused and nothing is sent.
  const std::pair<const char*, const char*> loops[] = {
      {"Track", "setLoop 1"}, {"Playlist", "setLoop 2"}, {"None", "setLoop 0"}};
  for (auto [status, expected] : loops) {
    EXPECT_EQ(run([s = status](auto& c) { EXPECT_TRUE(c.setLoopStatus(s)); }),
              std::vector<std::string>{expected});
  }
  EXPECT_TRUE(run([](auto& c) { EXPECT_FALSE(c.setLoopStatus("track")); }).empty());

  // Volume times 255, rounded and clamped: 0.5 gives 127.5, which becomes 128; 0.25 gives 63.75,
  // which becomes 64; 1.7 gives 255; -0.2 gives 0.
  const std::pair<double, const char*> volumes[] = {{0.5, "volume 128"}, {0.0, "volume 0"},
                                                    {1.0, "volume 255"}, {1.7, "volume 255"},
                                                    {-0.2, "volume 0"},  {0.25, "volume 64"}};
  for (auto [volume, expected] : volumes) {
    EXPECT_EQ(run([v = volume](auto& c) { EXPECT_TRUE(c.setVolume(v)); }),
              std::vector<std::string>{expected})
        << volume;
  }
  // NaN is refused without sending anything.
  EXPECT_TRUE(run([](auto& c) { EXPECT_FALSE(c.setVolume(std::nan(""))); }).empty());
  player.level.reset();
  EXPECT_FALSE(controls.volumeWritable());
  EXPECT_FALSE(controls.setVolume(0.5)) << "no volume device: the write fails";

  EXPECT_EQ(run([](auto& c) { c.setShuffle(true); }), std::vector<std::string>{"shuffle on"});
}

}  // namespace

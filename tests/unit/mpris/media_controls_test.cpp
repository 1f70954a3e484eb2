// The media controls over the real main window and engine, with a scripted
// device, desktop and volume: loop and shuffle against the toggles, the open
// entry's metadata, the transport requests, and the change hooks.
#include "mpris/media_controls.h"

#include "head/head_fixture.h"

namespace {

using media::ModePaused;
using media::ModePlaying;

class Controls : public HeadTest {
 public:
  void SetUp() override {
    HeadTest::SetUp();
    writeFile(folder + "/cur.lst", "/m/a.mp3\n/m/b.mp3\n/m/c.mp3\n");
    create();
    device.length = 5000;
    head->OnPlayerChanged = [this] { ++changes; };
    head->OnSeeked = [this] { ++seeks; };
    controls = std::make_unique<mpris::MediaControls>(*head);
  }
  mpris::MediaControls& c() { return *controls; }
  void playEntry(int index) {
    head->list.setItemIndex(index);
    head->listDblClick();
    device.calls.clear();
    changes = 0;
  }
  // Runs an options-menu item as the desktop would.
  void chooseOption(const std::string& item) {
    platform.popupChoices.push_back({item});
    click(head->optionsmnu);
  }

  std::unique_ptr<mpris::MediaControls> controls;
  int changes = 0;
  int seeks = 0;
};

TEST_F(Controls, LoopStatusFollowsTheRepeatTogglesHoweverTheyAreSet) {
  EXPECT_EQ(c().state().loopStatus, "Playlist");  // Repeat All is on at start
  chooseOption("RepeatAll1");
  EXPECT_EQ(c().state().loopStatus, "None");
  click(head->repeatbut);
  EXPECT_EQ(c().state().loopStatus, "Track");
  chooseOption("RepeatAll1");
  EXPECT_EQ(c().state().loopStatus, "Track") << "Repeat One wins over Repeat All";
  chooseOption("Rep");
  EXPECT_EQ(c().state().loopStatus, "Playlist");
}

struct LoopCase {
  const char* status;
  bool repeatOne;
  bool repeatAll;
};

TEST_F(Controls, SettingLoopStatusSetsMarksFlagsAndTheIndicatorTogether) {
  const LoopCase cases[] = {{"Track", true, true},
                            {"None", false, false},
                            {"Track", true, false},
                            {"Playlist", false, true},
                            {"None", false, false}};
  for (const LoopCase& lc : cases) {
    changes = 0;
    EXPECT_TRUE(c().setLoopStatus(lc.status));
    EXPECT_EQ(head->repeatone.checked(), lc.repeatOne) << lc.status;
    EXPECT_EQ(engine().RepeatOne, lc.repeatOne) << lc.status;
    EXPECT_EQ(head->repeatim.visible(), lc.repeatOne) << lc.status;
    EXPECT_EQ(head->repeatall.checked(), lc.repeatAll) << lc.status;
    EXPECT_EQ(engine().RepeatAll, lc.repeatAll) << lc.status;
    EXPECT_EQ(c().state().loopStatus, lc.status);
    EXPECT_GT(changes, 0) << lc.status;
  }
  EXPECT_FALSE(c().setLoopStatus("track"));
  EXPECT_EQ(c().state().loopStatus, "None");
}

TEST_F(Controls, ShuffleIsTheEngineFlagAndSettingItSetsTheMarkWithTheExclusionRule) {
  head->plsh.OnClick();  // the Playlist mark is on
  ASSERT_TRUE(head->showlist.checked());
  c().setShuffle(true);
  EXPECT_TRUE(head->Rand.checked());
  EXPECT_TRUE(engine().Shuffle);
  EXPECT_FALSE(head->showlist.checked()) << "Shuffle and Playlist share a group";
  EXPECT_EQ(head->height(), THeadForm::kExpandedHeight) << "only the mark changes";
  EXPECT_TRUE(c().state().shuffle);

  // The Play List zone clears the Shuffle mark; shuffle stays on in the engine.
  head->plsh.OnClick();
  EXPECT_FALSE(head->Rand.checked());
  EXPECT_TRUE(c().state().shuffle);

  c().setShuffle(false);
  EXPECT_FALSE(engine().Shuffle);
  EXPECT_FALSE(c().state().shuffle);
  chooseOption("Shuffle1");
  EXPECT_TRUE(c().state().shuffle);
}

TEST_F(Controls, MetadataIsTheOpenEntrysWhateverTheListShows) {
  EXPECT_FALSE(c().state().track) << "nothing open";
  EXPECT_EQ(c().state().playbackStatus, "Stopped");
  const char* names[][3] = {
      {"/m/01 - a b.mp3", "01 - a b.mp3", "file:///m/01%20-%20a%20b.mp3"},
      {"/m/\xff\xfe.wav", "\xff\xfe.wav", "file:///m/%FF%FE.wav"},
      {"/m/dir.d/100%#?.mp2", "100%#?.mp2", "file:///m/dir.d/100%25%23%3F.mp2"},
      {"bare.avi", "bare.avi", nullptr},
  };
  for (const auto& name : names) {
    engine().ClearPlaylist();
    engine().AddFiles(std::vector<std::string>{"/m/x.mp3", name[0]});
    playEntry(1);
    std::optional<mpris::Track> track = c().state().track;
    ASSERT_TRUE(track) << name[0];
    EXPECT_EQ(track->title, name[1]) << "no number, though the line shows one";
    if (name[2]) {
      EXPECT_EQ(track->url, name[2]);
    } else {
      EXPECT_TRUE(track->url.starts_with("file:///") && track->url.ends_with("/bare.avi"))
          << track->url;
    }
    EXPECT_EQ(track->trackId, "/org/mpris/MediaPlayer2/Track/1");
    EXPECT_EQ(track->lengthMicroseconds, 5000 * 1000);
  }
  // Clearing the playlist leaves the entry playing, and its metadata with it.
  engine().ClearPlaylist();
  EXPECT_EQ(c().state().track->title, "bare.avi");
  EXPECT_EQ(c().state().playbackStatus, "Playing");
}

TEST_F(Controls, TransportRequestsRunTheZonesCommandsWithTheBusMeanings) {
  playEntry(1);
  c().play();
  EXPECT_TRUE(device.commands().empty()) << "Play while playing does not restart";
  c().pause();
  EXPECT_EQ(device.commands(), std::vector<std::string>{"Pause"});
  EXPECT_EQ(head->status.text(), "Paused");
  EXPECT_EQ(c().state().playbackStatus, "Paused");
  c().pause();
  EXPECT_EQ(device.commands().size(), 1u) << "Pause while paused stays paused";
  c().playPause();
  EXPECT_EQ(device.mode, ModePlaying);
  c().playPause();
  EXPECT_EQ(device.mode, ModePaused);
  c().play();
  EXPECT_EQ(device.mode, ModePlaying) << "Play while paused resumes";
  c().next();
  EXPECT_EQ(device.FileName, "/m/c.mp3");
  c().previous();
  EXPECT_EQ(device.FileName, "/m/b.mp3");
  c().stop();
  EXPECT_EQ(head->status.text(), "Stopped");
  EXPECT_EQ(head->positioner.left(), THeadForm::kKnobHome);
  EXPECT_GE(changes, 7);

  engine().ClearPlaylist();
  device.mode = media::ModeNotReady;
  c().playPause();
  EXPECT_EQ(platform.errors().back(), "No files in playlist") << "the transport's own box";
}

TEST_F(Controls, SeeksMoveWithinTheOpenEntryOnlyWhilePlaying) {
  playEntry(0);
  device.position = 1000;
  c().seek(2500 * 1000);
  EXPECT_EQ(device.commands(), (std::vector<std::string>{"Seek 3500", "Play"}));
  EXPECT_EQ(seeks, 1);
  EXPECT_EQ(c().positionMicroseconds(), 3500 * 1000);
  c().seek(-9000 * 1000);
  EXPECT_EQ(device.position, 0);
  c().setPosition("/org/mpris/MediaPlayer2/Track/0", 4000 * 1000);
  EXPECT_EQ(device.position, 4000);
  EXPECT_EQ(seeks, 3);

  device.calls.clear();
  c().setPosition("/org/mpris/MediaPlayer2/Track/1", 1000 * 1000);  // not the open entry
  c().setPosition("/org/mpris/MediaPlayer2/Track/0", 6000 * 1000);  // past its end
  c().setPosition("/org/mpris/MediaPlayer2/Track/0", -1);
  EXPECT_TRUE(device.commands().empty());

  c().seek(2000 * 1000);  // past the end: the next entry
  EXPECT_EQ(device.FileName, "/m/b.mp3");

  c().pause();
  device.calls.clear();
  c().seek(1000 * 1000);
  c().setPosition("/org/mpris/MediaPlayer2/Track/1", 1000 * 1000);
  EXPECT_TRUE(device.commands().empty()) << "paused: the seek bar does nothing either";
  EXPECT_EQ(seeks, 3);
}

TEST_F(Controls, TheSeekBarsSeeksAreSeekedToo) {
  playEntry(0);
  press(head->pos, Button::Left, 84);
  EXPECT_EQ(seeks, 1);
  EXPECT_EQ(device.commands(), (std::vector<std::string>{"Seek 2500", "Play"}));
}

TEST_F(Controls, VolumeIsTheLevelTheKnobShowsAndSettingItWritesAsTheSliderDoes) {
  wave.devices[0].volume = (200u << 8) | (100u << 24);  // left 200, right 100: the mean shows
  head->postimerTimer();
  EXPECT_DOUBLE_EQ(c().state().volume, 150 / 255.0);
  EXPECT_EQ(changes, 1);
  head->postimerTimer();
  EXPECT_EQ(changes, 1) << "an unchanged volume tells nothing";

  const std::pair<double, uint32_t> writes[] = {{0.5, 128}, {0.0, 0},  {1.0, 255},
                                                {1.7, 255}, {-0.2, 0}, {0.25, 64}};
  for (auto [volume, level] : writes) {
    c().setVolume(volume);
    uint32_t channel = level << 8;
    EXPECT_EQ(wave.writes.back(), channel | (channel << 16)) << volume;
  }
  head->postimerTimer();
  EXPECT_DOUBLE_EQ(c().state().volume, 64 / 255.0);
  EXPECT_EQ(changes, 2);
}

TEST_F(Controls, OpenFileAddsAtTheEndAndPlaysIt) {
  c().openFile("/new/odd name\xff.mp3");
  ASSERT_EQ(engine().Paths().size(), 4u);
  EXPECT_EQ(std::string(engine().Paths()[3]), "/new/odd name\xff.mp3");
  EXPECT_EQ(device.FileName, "/new/odd name\xff.mp3");
  EXPECT_EQ(head->list.itemIndex(), 3);
  EXPECT_EQ(c().state().playbackStatus, "Playing");
  EXPECT_GT(changes, 0);

  device.failingFiles.insert("/missing.wav");
  c().openFile("/missing.wav");
  EXPECT_EQ(platform.errors().back(), "Ошибка открытия файла:");
  EXPECT_EQ(c().state().playbackStatus, "Stopped");
}

TEST_F(Controls, TheWindowTellsOfChangesFromTheMenuAndTheDevice) {
  chooseOption("Pl");
  EXPECT_EQ(changes, 1);
  device.position = device.length;
  device.mode = media::ModeStopped;
  device.fireNotify();  // the entry ran out: the next one starts
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(device.FileName, "/m/b.mp3");
  head->showlistExecute();
  EXPECT_EQ(changes, 2) << "showing the list changes nothing the controls show";
}

}  // namespace

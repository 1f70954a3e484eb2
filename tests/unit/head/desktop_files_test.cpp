// Files from the desktop: what each kind of item adds to the playlist, where
// the entries go, what plays, and the window's title and place around them.
#include <unistd.h>

#include <filesystem>

#include "advplayer/playlist_kinds.h"
#include "head/desktop_files.h"
#include "head/media_files.h"
#include "head/panel_placement.h"
#include "head/window_title.h"
#include "head_fixture.h"

namespace {

using namespace std::string_literals;

// Copies the PathList into a vector, so that gtest can compare it and print it.
std::vector<std::string> entriesOf(const PathList& list) {
  std::vector<std::string> out;
  for (size_t i = 0; i < list.size(); ++i) out.emplace_back(list[i]);
  return out;
}

// A folder of media, playlists and other files:
//   a b.mp3  music/{z.wav, sub/b.MP2, c.flac, cover.jpg, notes.txt, a.mp3}  list.lst  notes.txt
//   text.mp3 (text named as sound)  track (FLAC with no extension)  lies.ogg (FLAC)
//   music/loop -> music (a link back up)
// Each media file holds the first bytes of its kind.
class DesktopFilesTest : public HeadTest {
 public:
  void SetUp() override {
    HeadTest::SetUp();
    // Tests that call create() start with these two /old entries as their playlist.
    writeFile(folder + "/cur.lst", "/old/one.mp3\n/old/two.mp3\n");
    std::filesystem::create_directories(folder + "/music/sub");
    const std::pair<const char*, std::string> files[] = {
        {"/a b.mp3", "ID3\x04"},
        {"/notes.txt", "x"},
        {"/music/z.wav", "RIFF\x24\0\0\0WAVEfmt "s},
        {"/music/sub/b.MP2", "\xFF\xFD\x90\x64"},
        {"/music/c.flac", "fLaC"},
        {"/music/cover.jpg", "\xFF\xD8\xFF\xE0"},
        {"/music/notes.txt", "x"},
        {"/music/a.mp3", "ID3\x04"},
        {"/text.mp3", "not sound"},
        {"/track", "fLaC"},
        {"/lies.ogg", "fLaC"}};
    for (const auto& [name, bytes] : files) writeFile(folder + name, bytes);
    // The link points back up to music, so following it would walk the folder without end; the
    // folder row expects nothing under loop.
    std::filesystem::create_directory_symlink(folder + "/music", folder + "/music/loop");
    // CRLF line ends are used, with one absolute entry and one relative entry, which is resolved
    // against the playlist's own folder.
    writeFile(folder + "/list.lst", "/p/first.wav\r\nrelative.mp3\r\n");
    // The playlist lists list.lst, itself, a name with leading spaces and a Windows-drive path.
    // The expected result is list.lst's two entries, then "a b.mp3" with its spaces trimmed, then
    // one refusal for the drive.
    writeFile(folder + "/outer.m3u", "list.lst\nouter.m3u\n  a b.mp3\nC:\\x.mp3\n");
  }
  std::vector<std::string> entries() { return entriesOf(engine().Paths()); }
};

struct ItemCase {
  const char* name;
  std::vector<std::string> items;      // "@" stands for the test's folder
  std::vector<std::string> entries;    // likewise
  // These are matched with ends_with, so only the reason is checked and not the item text that
  // comes before it.
  std::vector<std::string> refusedAs;  // what each refusal line ends in
};

// Replaces each '@' in turn with the folder.
std::string inFolder(const std::string& text, const std::string& folder) {
  std::string out = text;
  for (size_t at; (at = out.find('@')) != std::string::npos;) out.replace(at, 1, folder);
  return out;
}

TEST_F(DesktopFilesTest, EachKindOfItemAddsWhatItHoldsOrIsRefusedWithAReason) {
  // The folder row expects name order with the subfolder's entry placed between c.flac and z.wav;
  // the "lies" row shows that a file's bytes decide and not its extension; and refusals keep the
  // order of their items.
  const ItemCase cases[] = {
      {"path", {"@/a b.mp3"}, {"@/a b.mp3"}, {}},
      {"uri with escapes", {"file://@/a%20b.mp3"}, {"@/a b.mp3"}, {}},
      {"localhost uri", {"FILE://localhost@/a%20b.mp3"}, {"@/a b.mp3"}, {}},
      {"folder: media only, by name, subfolders in place, no link followed",
       {"@/music"},
       {"@/music/a.mp3", "@/music/c.flac", "@/music/sub/b.MP2", "@/music/z.wav"},
       {}},
      {"playlist: its entries, relative ones from its folder",
       {"@/list.lst"},
       {"/p/first.wav", "@/relative.mp3"},
       {}},
      {"not media", {"@/notes.txt"}, {}, {": not a media file or a playlist"}},
      {"a name that lies",
       {"@/text.mp3", "@/lies.ogg"},
       {"@/lies.ogg"},
       {": not a media file or a playlist"}},
      {"no extension, media inside", {"@/track"}, {"@/track"}, {}},
      {"missing", {"@/gone.mp3"}, {}, {": no such file"}},
      {"other scheme", {"http://example.org/a.mp3"}, {}, {": not a local file"}},
      {"remote file uri", {"file://elsewhere/a.mp3"}, {}, {": not a file URI the player reads"}},
      {"a name holding a line break", {"@/a\nb.mp3"}, {}, {": a name a playlist line cannot hold"}},
      {"a URI escaping a line break",
       {"file://@/a%0Ab.mp3", "file://@/a%0d.mp3"},
       {},
       {": not a file URI the player reads", ": not a file URI the player reads"}},
      {"dots taken out by the name",
       {"@/music/sub/../z.wav", "file://@/music/./a.mp3"},
       {"@/music/z.wav", "@/music/a.mp3"},
       {}},
      {"a playlist in a playlist expanded, one listing itself adds nothing of itself",
       {"@/outer.m3u"},
       {"/p/first.wav", "@/relative.mp3", "@/a b.mp3"},
       {"outer.m3u: C:\\x.mp3: a Windows drive"}},
      {"order kept, refusals between",
       {"@/gone.wav", "@/music/z.wav", "sftp://h/x.mp3", "@/a b.mp3"},
       {"@/music/z.wav", "@/a b.mp3"},
       {": no such file", ": not a local file"}},
  };
  for (const ItemCase& c : cases) {
    std::vector<std::string> items, expected;
    for (const std::string& item : c.items) items.push_back(inFolder(item, folder));
    for (const std::string& entry : c.entries) expected.push_back(inFolder(entry, folder));
    // expandDesktopItems is called directly with no window, so each row is independent of the
    // playlist.
    DesktopFiles files = expandDesktopItems(items);
    EXPECT_EQ(entriesOf(files.entries), expected) << c.name;
    ASSERT_EQ(files.refused.size(), c.refusedAs.size()) << c.name;
    for (size_t i = 0; i < c.refusedAs.size(); ++i) {
      const std::string line = files.refused[i].line();
      EXPECT_TRUE(line.ends_with(c.refusedAs[i])) << c.name << ": " << line;
    }
  }
}

TEST_F(DesktopFilesTest, RelativePathsAreKeptAbsoluteAndUnreadableFilesAreRefused) {
  std::filesystem::path before = std::filesystem::current_path();
  // The working directory is changed only for the call and restored at once, so a relative item
  // resolves against the folder and the process is left unchanged.
  std::filesystem::current_path(folder);
  DesktopFiles files = expandDesktopItems({"music/z.wav"});
  std::filesystem::current_path(before);
  EXPECT_EQ(entriesOf(files.entries), std::vector<std::string>{folder + "/music/z.wav"});

  std::filesystem::permissions(folder + "/a b.mp3", std::filesystem::perms::none);
  // Root reads the file despite the mode bits, so the refusal is checked only when access really
  // fails.
  bool asRoot = access((folder + "/a b.mp3").c_str(), R_OK) == 0;  // root reads it anyway
  files = expandDesktopItems({folder + "/a b.mp3"});
  if (!asRoot) {
    ASSERT_EQ(files.refused.size(), 1u);
    EXPECT_EQ(files.refused[0].line(), folder + "/a b.mp3: not a readable file");
  }
}

TEST_F(DesktopFilesTest, AddedAtTheEndOrBeforeALineAndTheFirstPlaysOnlyWhenAsked) {
  create();
  head->list.setItemIndex(1);
  // false asks for no playback; the missing file is refused and z.wav is appended at the end.
  head->openDesktopFiles({folder + "/music/z.wav", folder + "/gone.mp3"}, false);
  EXPECT_EQ(entries(),
            (std::vector<std::string>{"/old/one.mp3", "/old/two.mp3", folder + "/music/z.wav"}));
  EXPECT_EQ(head->list.count(), 3);
  EXPECT_EQ(head->list.itemIndex(), 1);
  EXPECT_TRUE(device.commands().empty());

  // Before line 1, which is selected and playing: both keep naming their entry.
  engine().PlayIndex(1);
  bool added = false;
  // Inserting at 1 places the two new entries at 1 and 2, which pushes /old/two.mp3 to 3; the
  // selection and the playing index follow it there, and its line is renumbered "4.".
  head->openDesktopFiles({folder + "/a b.mp3", folder + "/music/a.mp3"}, false, 1,
                         [&added](bool any, auto) { added = any; });
  EXPECT_TRUE(added);
  EXPECT_EQ(entries(),
            (std::vector<std::string>{"/old/one.mp3", folder + "/a b.mp3", folder + "/music/a.mp3",
                                      "/old/two.mp3", folder + "/music/z.wav"}));
  EXPECT_EQ(head->list.itemIndex(), 3);
  EXPECT_EQ(engine().CurrentIndex, 3);
  EXPECT_EQ(head->list.line(3), "4. two.mp3");

  device.calls.clear();
  // notes.txt is refused, and position 99 lies past the end, so list.lst's two entries are
  // appended at 5 and 6 (7 in all). true then plays the first added entry, index 5.
  head->openDesktopFiles({folder + "/notes.txt", folder + "/list.lst"}, true, 99);
  EXPECT_EQ(entries().size(), 7u);
  EXPECT_EQ(device.commands().at(1), "Open /p/first.wav");
  EXPECT_EQ(engine().CurrentIndex, 5);
  EXPECT_EQ(head->caption, "first.wav - Orvane");
}

TEST_F(DesktopFilesTest, NothingToAddChangesNothing) {
  create();
  bool told = false, added = true;
  // The callback runs even when nothing was added, and the refusals show no boxes.
  head->openDesktopFiles({folder + "/notes.txt", "http://h/a.mp3"}, true, 0, [&](bool any, auto) {
    told = true;
    added = any;
  });
  EXPECT_TRUE(told);
  EXPECT_FALSE(added);
  EXPECT_EQ(entries(), (std::vector<std::string>{"/old/one.mp3", "/old/two.mp3"}));
  EXPECT_TRUE(device.commands().empty());
  EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(DesktopFilesTest, TheTitleNamesTheOpenEntryWhilePlayingOrPausedOnly) {
  create();
  EXPECT_EQ(head->caption, "Orvane");
  EXPECT_EQ(head->name(), "HeadForm");
  head->PlayExecute();
  EXPECT_EQ(head->caption, "one.mp3 - Orvane");
  head->StopExecute();
  EXPECT_EQ(head->caption, "Orvane");
  head->nextExecute();
  head->PauseExecute();
  EXPECT_EQ(head->caption, "two.mp3 - Orvane");
  // The name alone, whole: dots and dashes in it or in its folders stay.
  EXPECT_EQ(windowTitleFor("/m/Live - 1999.d/01 - Intro.mp3"), "01 - Intro.mp3 - Orvane");
  media::MediaTags tags;
  tags.title = "Song";
  EXPECT_EQ(windowTitleFor("/m/a.mp3", tags), "a.mp3 - Orvane") << "a title without an artist";
  // A title and at least one artist are both needed, and of two artists only the first is shown.
  tags.artists = {"Band", "Guest"};
  EXPECT_EQ(windowTitleFor("/m/a.mp3", tags), "Band - Song - Orvane");
  tags.title.clear();
  EXPECT_EQ(windowTitleFor("/m/a.mp3", tags), "a.mp3 - Orvane") << "an artist without a title";
  // An empty path gives the bare program name, even with tags.
  EXPECT_EQ(windowTitleFor("", tags), "Orvane");
}

TEST(MediaFiles, TheListedExtensionsInEitherCaseAndThePlaylistTypes) {
  // An extension counts in any case, but only on the last part of the path: a dot in a folder,
  // "/x.mp3/file" and a bare "a." do not count.
  for (const char* name : {"a.mp3", "B.WAV",  "c.Mp2",  "d.avi", "/x/.y/e.mp3", "f.FLAC", "g.ogg",
                           "h.oga", "i.opus", "j.m4a",  "k.aac", "l.wma",       "m.aiff", "n.aif",
                           "o.wv",  "p.mka",  "q.webm", "r.mp4", "s.m4v",       "t.mpga"})
    EXPECT_TRUE(media_files::isMedia(name)) << name;
  for (const char* name :
       {"mp3", "a.mp3.txt", "a.lst", "a.m3u8", "a.cda", "cover.jpg", "a.xmp3", "a.", "/x.mp3/file"})
    EXPECT_FALSE(media_files::isMedia(name)) << name;
  // The Add dialog keeps its own filter, CD tracks included.
  EXPECT_EQ(media_files::kAddFilter,
            "Поддерживаемые типы медиафайлов|*.mp3;*.mp2;*.wav;*.avi;*.cda");
  for (const char* name : {"a.lst", "b.M3U", "c.m3u8", "d.pls", "e.XSPF"})
    EXPECT_TRUE(namesPlaylistFile(name)) << name;
  // Only the last extension names a playlist.
  EXPECT_FALSE(namesPlaylistFile("a.m3u8.bak"));
}

TEST(UriList, OneItemALineWithCommentsAndEmptyLinesSkipped) {
  // Lines split on CRLF or LF, lines starting with # and empty lines are dropped, and items are
  // kept still escaped, whatever their scheme.
  EXPECT_EQ(uriListItems("# from a file manager\r\nfile:///a%20b.wav\r\n\r\nfile:///c\nhttp://d"),
            (std::vector<std::string>{"file:///a%20b.wav", "file:///c", "http://d"}));
  EXPECT_TRUE(uriListItems("\r\n").empty());
}

struct PlacementCase {
  const char* name;
  int top;
  // With -1 the window is where the expand put it; any other value is where it was moved while
  // open.
  int movedTo;  // where the window is when the panel closes; -1: where the expand put it
  int expandedTop;
  int collapsedTop;
};

// The work area ends at 30 + 1050 = 1080. At top 600 a window of height 567 would reach 1167, so
// it is raised to 1080 − 567 = 513 and returned to 600 on close, unless it was moved while open.
TEST(PanelPlacement, TheOpenPanelStaysInTheWorkAreaAndComesBackDownUnlessMoved) {
  const forms::Rect area{0, 30, 1920, 1050};  // a panel's strip of 30 at the top
  const PlacementCase cases[] = {
      {"fits", 100, -1, 100, 100},
      {"just fits", 1080 - 567, -1, 1080 - 567, 1080 - 567},
      {"near the bottom", 600, -1, 1080 - 567, 600},
      {"moved while open", 600, 200, 1080 - 567, 200},
      {"below the screen", 1500, -1, 1080 - 567, 1500},
  };
  for (const PlacementCase& c : cases) {
    // A fresh placement is used for each case, since it remembers the last expand.
    PanelPlacement placement;
    EXPECT_EQ(placement.expandedTop(c.top, 567, area), c.expandedTop) << c.name;
    int at = c.movedTo < 0 ? c.expandedTop : c.movedTo;
    EXPECT_EQ(placement.collapsedTop(at), c.collapsedTop) << c.name;
  }
  PanelPlacement small;  // a work area lower than the window: its top at the area's top
  // The area spans 30 to 530, so 567 cannot fit and the top is set to the area's top.
  EXPECT_EQ(small.expandedTop(300, 567, {0, 30, 800, 500}), 30);
  EXPECT_EQ(small.collapsedTop(30), 300);
  EXPECT_EQ(small.collapsedTop(30), 30);  // a second close has no move to undo
}

}  // namespace

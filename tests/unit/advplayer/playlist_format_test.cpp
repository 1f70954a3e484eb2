// The playlist file's bytes: how they are cut into entries and written back.
#include "advplayer/playlist_format.h"
#include "advplayer/playlist_file.h"
#include "temp_dir.h"

namespace {

using Entries = std::vector<std::string>;
using namespace std::string_literals;

Entries entriesOf(const PathList& list) {
  Entries entries;
  for (size_t i = 0; i < list.size(); ++i) entries.emplace_back(list[i]);
  return entries;
}

struct ReadCase {
  const char* name;
  std::string bytes;
  Entries entries;
};

TEST(PlaylistFormat, ReadingCutsLinesAtCrLfAndCrLfAndStopsAtZero) {
  const ReadCase cases[] = {
      {"crlf", "a\r\nb\r\nc\r\n", {"a", "b", "c"}},
      {"cr only", "a\rb\rc\r", {"a", "b", "c"}},
      {"lf only", "a\nb\nc\n", {"a", "b", "c"}},
      {"mixed endings", "/x/a.mp3\r\n/x/b.mp3\r/x/c.mp3\n", {"/x/a.mp3", "/x/b.mp3", "/x/c.mp3"}},
      {"lf cr ends an empty line", "a\n\rb", {"a", "", "b"}},
      {"cr cr lf", "a\r\r\nb", {"a", "", "b"}},
      {"trailing double break", "a\r\n\r\n", {"a", ""}},
      {"no final break", "a\r\nb", {"a", "b"}},
      {"only a break", "\r\n", {""}},
      {"empty file", "", {}},
      {"zero mid-line", "a\r\nbc\0de\r\nf"s, {"a", "bc"}},
      {"zero at line start", "a\r\n\0b\r\n"s, {"a"}},
      {"zero first", "\0a\r\n"s, {}},
      {"no trimming", " a \t\r\n;b\r\n", {" a \t", ";b"}},
      {"binary junk",
       "\xff\xfe\x01\x7f\x1b\r\n\x80\t\xc3"s,
       {"\xff\xfe\x01\x7f\x1b", "\x80\t\xc3"}},
  };
  TempDir dir;
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(dir / "in.lst", c.bytes);
    std::optional<PathList> read = readPlaylistFile(dir / "in.lst");
    ASSERT_TRUE(read);
    EXPECT_EQ(entriesOf(*read), c.entries);
  }
}

TEST(PlaylistFormat, ReadingTakesAMegabyteLineWhole) {
  TempDir dir;
  std::string longPath = "/" + std::string(1 << 20, 'x');
  writeBytes(dir / "long.lst", "/a\r\n" + longPath + "\r\n/b");
  std::optional<PathList> read = readPlaylistFile(dir / "long.lst");
  ASSERT_TRUE(read);
  EXPECT_EQ(entriesOf(*read), (Entries{"/a", longPath, "/b"}));
}

std::string textOf(const PathList& paths) {
  std::string text;
  bool written = writePlaylistText(paths, [&](std::string_view piece) {
    text += piece;
    return true;
  });
  EXPECT_TRUE(written);
  return text;
}

TEST(PlaylistFormat, WritingEndsEveryEntryWithCrLf) {
  EXPECT_EQ(textOf({}), "");
  EXPECT_EQ(textOf({"/a/b.mp3"}), "/a/b.mp3\r\n");
  EXPECT_EQ(textOf({"/a", "", "c:\\d"}), "/a\r\n\r\nc:\\d\r\n");
  // Entries around and beyond the size of one written piece.
  std::string big(3 << 19, 'x');
  EXPECT_EQ(textOf({"/a", big, "/b", big}), "/a\r\n" + big + "\r\n/b\r\n" + big + "\r\n");
}

TEST(PlaylistFormat, WrittenEntriesReadBackTheSame) {
  PathList paths = {"/m/a.mp3", "", " spaced ", "\xff\xfe\xc3(", "C:\\win\\x.wav", "/m/last"};
  EXPECT_EQ(entriesOf(parsePlaylistText(textOf(paths))), entriesOf(paths));
}

}  // namespace

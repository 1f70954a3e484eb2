// The playlist file's bytes: how they are cut into entries and written back.
#include "advplayer/playlist_format.h"
#include "advplayer/playlist_file.h"
#include "temp_dir.h"

namespace {

using Entries = std::vector<std::string>;
using namespace std::string_literals;

// Copies each path of the list into a plain string, using only size and indexing, so that lists
// compare with EXPECT_EQ and print on failure.
Entries entriesOf(const PathList& list) {
  Entries entries;
  for (size_t i = 0; i < list.size(); ++i) entries.emplace_back(list[i]);
  return entries;
}

// The entries are written as the text reader gives them: relative names carry no folder yet.
struct ReadCase {
  const char* name;
  std::string bytes;
  Entries entries;
};

// Reading stops at the first zero byte: "zero mid-line" keeps "bc" but drops "de" and the line
// "f", and "zero first" gives no entries at all. The s suffix builds a std::string that keeps the
// zero and the bytes after it. A plain literal would end at the zero. LF then CR makes two breaks,
// unlike CR LF.
const ReadCase kReadCases[] = {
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
    {"zero after a cr", "a\r\0\nb"s, {"a"}},
    {"zero first", "\0a\r\n"s, {}},
    {"no trimming", " a \t\r\n;b\r\n", {" a \t", ";b"}},
    {"binary junk",
     "/\xff\xfe\x01\x7f\x1b\r\n\x80\t\xc3"s,
     {"/\xff\xfe\x01\x7f\x1b", "\x80\t\xc3"}},
    {"lines longer than a block of sixteen",
     "/a/rather/long/folder/name/1.mp3\r\n/a/rather/long/folder/name/2.mp3\n"
     "/a/rather/long/folder/name/3.mp3",
     {"/a/rather/long/folder/name/1.mp3", "/a/rather/long/folder/name/2.mp3",
      "/a/rather/long/folder/name/3.mp3"}},
};

bool hasZero(const std::string& bytes) {
  return bytes.find('\0') != std::string::npos;
}

TEST(PlaylistFormat, ReadingCutsLinesAtCrLfAndCrLfAndStopsAtZero) {
  TempDir dir;
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(c.name);
    writeBytes(dir / "in.lst", c.bytes);
    PlaylistFile read = readPlaylistFile(dir / "in.lst");
    EXPECT_EQ(read.read, hasZero(c.bytes) ? PlaylistRead::CutAtZero : PlaylistRead::Whole);
    // A relative line is a name in the playlist's own folder.
    Entries expected = c.entries;
    // readPlaylistFile places relative entries in the playlist's folder, so "a" becomes dir/"a"
    // and " a \t" is prefixed untrimmed. Empty entries and entries starting with '/' stay as
    // written.
    for (std::string& entry : expected) {
      if (!entry.empty() && entry[0] != '/') entry = dir / entry;
    }
    EXPECT_EQ(entriesOf(read.paths), expected);
  }
}

// A file arrives in pieces of whatever size the reads return: a CR LF, a
// line or a byte 0 split between two pieces must read as if it came whole.
TEST(PlaylistFormat, ReadingInPiecesGivesTheSameEntriesWhereverThePiecesSplit) {
  for (const ReadCase& c : kReadCases) {
    // The split runs from 0 to the size inclusive, so both an empty first piece and an empty
    // second piece are fed.
    for (size_t split = 0; split <= c.bytes.size(); ++split) {
      SCOPED_TRACE(std::string(c.name) + " split at " + std::to_string(split));
      PlaylistTextReader reader(c.bytes.size());
      std::string_view text = c.bytes;
      bool goesOn = reader.feed(text.substr(0, split));
      if (goesOn) reader.feed(text.substr(split));
      // feed answers false once it has met a zero. So goesOn holds exactly when the first zero
      // lies at or past the split. With "zero first", split 0 goes on and split 1 stops. find
      // gives npos when there is no zero, which is above any split.
      EXPECT_EQ(goesOn, c.bytes.find('\0') >= split);
      EXPECT_EQ(reader.endedAtZero(), hasZero(c.bytes));
      EXPECT_EQ(entriesOf(reader.finish()), c.entries);
    }
    PlaylistTextReader bytewise;
    // One byte per piece splits every CR LF and every line across calls.
    for (char byte : c.bytes) bytewise.feed(std::string_view(&byte, 1));
    EXPECT_EQ(entriesOf(bytewise.finish()), c.entries) << c.name << " a byte at a time";
  }
}

TEST(PlaylistFormat, ReadingTakesAMegabyteLineWhole) {
  TempDir dir;
  // The line is 1 << 20 = 1048576 'x's after the slash.
  std::string longPath = "/" + std::string(1 << 20, 'x');
  writeBytes(dir / "long.lst", "/a\r\n" + longPath + "\r\n/b");
  PlaylistFile read = readPlaylistFile(dir / "long.lst");
  EXPECT_EQ(read.read, PlaylistRead::Whole);
  EXPECT_EQ(entriesOf(read.paths), (Entries{"/a", longPath, "/b"}));
}

std::string textOf(const PathList& paths) {
  std::string text;
  // The sink accepts each piece by returning true, so a false result could only come from the
  // writer itself.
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
  // parsePlaylistText keeps entries as written, with no folder prefix. The empty entry survives
  // because every entry, empty ones too, ends in CR LF.
  EXPECT_EQ(entriesOf(parsePlaylistText(textOf(paths))), entriesOf(paths));
}

}  // namespace

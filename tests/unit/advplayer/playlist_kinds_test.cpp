// Other players' playlists, read through the one reader the program has:
// each fixture's bytes on disk, the exact entries that come out.
#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "advplayer/playlist_file.h"
#include "advplayer/playlist_utf16.h"
#include "temp_dir.h"

namespace {

using Entries = std::vector<std::string>;
using namespace std::string_literals;

// Builds a string of text joined to itself the given number of times; zero or a negative count
// gives an empty string, since the loop never runs.
std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}
// The UTF-16 twin of the overload above, so the same long names can be built once as UTF-8 and
// once as UTF-16.
std::u16string repeated(const std::u16string& text, int times) {
  std::u16string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// Names far beyond a line of ASCII: two and three bytes a character.
const std::string kCyrillic = "/музыка/" + repeated("Длинное имя песни ", 8) + ".mp3";
// The same Cyrillic name as kCyrillic in UTF-16 units, for fixtures that must hold the name in a
// wide encoding and still expect the UTF-8 kCyrillic back as the entry.
const std::u16string kCyrillic16 = u"/музыка/" + repeated(u"Длинное имя песни ", 8) + u".mp3";
// A CJK name whose characters take three bytes each in UTF-8, repeated twelve times so the line
// runs long.
const std::string kCjk = "/音楽/" + repeated("長い曲の名前", 12) + ".wav";
// The UTF-16 form of kCjk; the wide rows encode this and expect kCjk out.
const std::u16string kCjk16 = u"/音楽/" + repeated(u"長い曲の名前", 12) + u".wav";

// Turns a path into the percent-escaped text of a file URI: letters, digits and "/ . - _" stay as
// they are, and every other byte becomes "%" and two upper-case hex digits, so a space becomes
// "%20" and each byte of a multi-byte UTF-8 character is escaped on its own.
std::string percentEncoded(const std::string& path) {
  std::string encoded;
  // Iterates as unsigned char so bytes above 0x7F are formatted as two hex digits and not as a
  // sign-extended negative value.
  for (unsigned char c : path) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '/' || c == '.' || c == '-' || c == '_';
    // Four chars hold "%", two hex digits and the terminating zero.
    char escape[4];
    // Formats the escape for every byte, even plain ones; the choice below decides which form is
    // kept.
    snprintf(escape, sizeof escape, "%%%02X", c);
    encoded += plain ? std::string(1, static_cast<char>(c)) : std::string(escape);
  }
  return encoded;
}

// Encodes UTF-16 text as bytes with a byte order mark first, FE FF for big-endian and FF FE for
// little-endian; each unit is split into its high and low byte, so u'/' (0x002F) becomes
// "\x00\x2F" big-endian or "\x2F\x00" little-endian.
std::string utf16(const std::u16string& text, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t unit : text) {
    char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    // Big-endian puts the high byte first; little-endian puts the low byte first.
    bytes += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

// A row: a playlist's bytes on disk and the exact entries that come out,
// with the number of entries left out (each with one line saying why). In
// the bytes and the entries "@" stands for the playlist's folder and "^"
// for the folder above it.
struct KindCase {
  // Shown by SCOPED_TRACE, so a failure names its row.
  const char* name;
  // The file name the row is written under in the playlists' folder; its extension, or the lack of
  // one, is part of what the row tests.
  const char* file;
  // Written to disk only after Folders::placed has swapped in the real folders.
  std::string bytes;
  // The entries expected in order, passed through placed as well.
  Entries entries;
  // Compared with the size of the reader's refused list; rows that leave nothing out keep the
  // default 0.
  size_t refused = 0;
};

// In the last row, outer.m3u lists inner.pls and a file URI of the same inner.pls; inner.pls in
// turn lists deeper.xspf and outer.m3u itself. The expected entries show each nested list giving
// its tracks only once, and the row counts one refusal.
const KindCase kM3uCases[] = {
    {"a BOM and CRLF",
     "list.m3u",
     "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:61,Artist - Song\r\n/m/a b.mp3\r\n\r\n/m/c.wav\r\n",
     {"/m/a b.mp3", "/m/c.wav"}},
    {"EXTINF, file URIs and names of many bytes",
     "phone.m3u8",
     "#EXTM3U\n#EXTINF:200,Песня\nfile://" + percentEncoded(kCyrillic) +
         "\n#EXTINF:-1,曲\nfile://localhost" + percentEncoded(kCjk) +
         "\nFILE:///m/100%25%20sure.mp3\n" + kCjk + "\n",
     {kCyrillic, kCjk, "/m/100% sure.mp3", kCjk}},
    {"only file URIs of this machine name a file",
     "mixed.m3u8",
     "#EXTM3U\nhttp://radio.example/stream.mp3\nfile://elsewhere/m/x.mp3\n"
     "souphttpsrc location=x ! decodebin\nfile:///m/zero%00.mp3\nfile:///m/kept.mp3\n",
     {"@/souphttpsrc location=x ! decodebin", "/m/kept.mp3"},
     3},
    {"by its extension, without a header",
     "plain.M3U",
     "# a comment\n/m/a.mp3\nb.mp3\n",
     {"/m/a.mp3", "@/b.mp3"}},
    {"by its header, whatever the extension",
     "exported",
     "#EXTM3U\n#EXTINF:1,x\n/m/a.mp3",
     {"/m/a.mp3"}},
    {"lines trimmed of blanks before the '#' and the name",
     "blanks.m3u",
     "#EXTM3U\n\t\t#EXTINF:12,Indented\n  ../b.mp3  \n\t/m/c.mp3\n   \n",
     {"^/b.mp3", "/m/c.mp3"}},
    {"Windows paths: relative ones resolved, drives and other computers left out",
     "windows.m3u",
     "..\\b.mp3\r\n..\\odd\\with space.mp3\r\nsub\\c.mp3\r\nC:\\Music\\b.mp3\r\nd:/x.mp3\r\n"
     "\\\\server\\share\\x.mp3\r\n\\Music\\root.mp3\r\n",
     {"^/b.mp3", "^/odd/with space.mp3", "@/sub/c.mp3"},
     4},
    {"file URIs in every form RFC 8089 gives",
     "rfc8089.m3u",
     "file:/m/one.mp3\nfile:///m/two.mp3\nfile://localhost/m/three.mp3\n"
     "FILE://LOCALHOST/m/four.mp3\nfile:///C:/Music/x.mp3\nfile://host/m/x.mp3\nfile:rel.mp3\n",
     {"/m/one.mp3", "/m/two.mp3", "/m/three.mp3", "/m/four.mp3"},
     3},
    {"names normalised by their text",
     "dots.m3u",
     "/m/pl/../a.wav\n/m/./b.wav\n/m//c.wav\nsub/../d.wav\n./e.wav\n/../f.wav\n"
     "file:///m/x/%2E%2E/g.wav\n",
     {"/m/a.wav", "/m/b.wav", "/m/c.wav", "@/d.wav", "@/e.wav", "/f.wav", "/m/g.wav"}},
    {"line breaks and zero bytes in every escape",
     "breaks.m3u",
     "file:///tmp/a%0Ab.mp3\nfile:///tmp/c%0D%0A/etc/passwd\nfile:///m/z%00.mp3\n"
     "file:///m/lower%0a.mp3\n/m/ok.mp3\n",
     {"/m/ok.mp3"},
     4},
    {"a playlist that lists itself adds nothing of itself",
     "self.m3u",
     "self.m3u\n/m/a.mp3\n@/self.m3u\n./self.m3u\n../pl/self.m3u\n",
     {"/m/a.mp3"}},
    {"a playlist inside is expanded where it stands, once",
     "outer.m3u",
     "/m/first.mp3\ninner.pls\n/m/last.mp3\nfile://@/inner.pls\nmissing.m3u\n",
     {"/m/first.mp3", "/m/in1.mp3", "/m/deep.mp3", "/m/last.mp3"},
     1},
};

// inner.pls and deeper.xspf, which the nesting rows list.
const std::pair<const char*, std::string> kNestedFiles[] = {
    {"inner.pls", "[playlist]\nFile1=/m/in1.mp3\nFile2=deeper.xspf\nFile3=outer.m3u\n"},
    {"deeper.xspf",
     "<playlist xmlns=\"http://xspf.org/ns/0/\"><trackList><track><location>/m/deep.mp3"
     "</location></track><track><location>inner.pls</location></track></trackList></playlist>"},
};

// File keys are read in the order of their numbers, not of their lines, and a lower-case "file10"
// still counts; the https stream is the row's one refusal.
const KindCase kPlsCases[] = {
    {"in the order of its numbers",
     "radio.pls",
     "[playlist]\r\nNumberOfEntries=3\r\nFile2=/m/second.mp3\r\nTitle2=Two\r\nFile1=file:///m/"
     "first%20one.mp3\r\nLength1=10\r\nfile10=tenth.wav\r\nFile3=https://stream.example/x\r\n"
     "Version=2\r\n",
     {"/m/first one.mp3", "/m/second.mp3", "@/tenth.wav"},
     1},
    {"blanks around keys, '=' and values; Windows and other hosts",
     "blanks.pls",
     "[playlist]\nFile1 = /m/a.mp3\n  File2=  b.mp3 \nfile3\t=\t..\\c.mp3\nFile 4=/m/d.mp3\n"
     "File5 = C:\\x.mp3\nFile6=file://host/x.mp3\nFile7=file:///m/d%0De.mp3\nFile8=\n",
     {"/m/a.mp3", "@/b.mp3", "^/c.mp3", "/m/d.mp3"},
     3},
};

// Opening XML shared by the XSPF rows, up to the open trackList.
const std::string kXspfHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<playlist version=\"1\" "
    "xmlns=\"http://xspf.org/ns/0/\">\n<trackList>\n";
// Closes what kXspfHead opened.
const std::string kXspfTail = "</trackList>\n</playlist>\n";
// Wraps each location in its own track, copying it verbatim inside the location element, so
// callers must pass text that is already XML-escaped or inside a CDATA section.
std::string xspfTracks(std::initializer_list<std::string> locations) {
  std::string text = kXspfHead;
  for (const std::string& location : locations) {
    text += "<track><location>" + location + "</location></track>\n";
  }
  return text + kXspfTail;
}

// Every XSPF row must still read as Whole, including the one with broken XML, which keeps the
// entries before the fault.
const KindCase kXspfCases[] = {
    {"locations escaped and relative",
     "list.xspf",
     kXspfHead +
         "  <track><location>file:///m/rock%20&amp;%20roll.mp3</location><title>R&amp;R"
         "</title></track>\n  <track>\n   <location>\n    sub/with%20space.mp3\n   "
         "</location>\n  </track>\n  <track><location>http://example.org/a.mp3</location>"
         "</track>\n  <track><location>file://" +
         percentEncoded(kCjk) + "</location></track>\n" + kXspfTail,
     {"/m/rock & roll.mp3", "@/sub/with space.mp3", kCjk},
     1},
    {"CDATA",
     "cdata.xspf",
     xspfTracks({"<![CDATA[file:///m/a%20b.wav]]>", " <![CDATA[/m/<odd> & name.wav]]> "}),
     {"/m/a b.wav", "/m/<odd> & name.wav"}},
    {"a namespace prefix",
     "prefix.xspf",
     "<x:playlist xmlns:x=\"http://xspf.org/ns/0/\" version=\"1\"><x:trackList><x:track>"
     "<x:location>file:///m/p.mp3</x:location></x:track><x:track><location>/m/not-xspf.mp3"
     "</location></x:track></x:trackList></x:playlist>",
     {"/m/p.mp3"}},
    {"xml:base, nested and relative",
     "base.xspf",
     "<playlist xmlns=\"http://xspf.org/ns/0/\" xml:base=\"file:///music/\"><trackList>"
     "<track><location>a.mp3</location></track>"
     "<track xml:base=\"sub/\"><location>b%20c.mp3</location></track>"
     "<track><location>/abs/d.mp3</location></track>"
     "<track xml:base=\"file:///other/x.xspf\"><location>e.mp3</location></track>"
     "</trackList></playlist>",
     {"/music/a.mp3", "/music/sub/b c.mp3", "/abs/d.mp3", "/other/e.mp3"}},
    {"xml:base without a scheme, from the playlist's folder",
     "relbase.xspf",
     "<playlist xmlns=\"http://xspf.org/ns/0/\"><trackList xml:base=\"rel/\">"
     "<track><location>x.mp3</location></track></trackList></playlist>",
     {"@/rel/x.mp3"}},
    {"Windows paths",
     "windows.xspf",
     xspfTracks({"..\\odd\\with%20space.mp3", "file:///C:/Music/b.mp3", "C:\\Music\\b.mp3",
                 "\\\\server\\share\\x.mp3", "file://server/share/x.mp3"}),
     {"^/odd/with space.mp3"},
     4},
    {"line breaks in every XML spelling",
     "breaks.xspf",
     xspfTracks({"/m/a&#10;b.mp3", "/m/c&#13;d.mp3", "/m/e&#xA;f.mp3", "file:///m/g%0Ah.mp3",
                 "/m/i\nj.mp3", "/m/fine.mp3"}),
     {"/m/fine.mp3"},
     5},
    {"a track's first usable location; other namespaces ignored",
     "alternatives.xspf",
     kXspfHead +
         "<track><location>http://s/x.mp3</location><location>file:///m/alt.mp3"
         "</location><location>/m/second.mp3</location></track>"
         "<track><o:location xmlns:o=\"urn:other\">/m/no.mp3</o:location></track>"
         "<location>/m/outside.mp3</location>" +
         kXspfTail,
     {"/m/alt.mp3"}},
    {"the entries before a fault of the XML",
     "broken.xspf",
     kXspfHead + "<track><location>/m/a.mp3</location></track><track><location>/m/b & c.mp3"
                 "</location></track><track><location>/m/c.mp3</location></track>",
     {"/m/a.mp3"},
     1},
    {"declared entities are not expanded",
     "entities.xspf",
     "<?xml version=\"1.0\"?><!DOCTYPE playlist [<!ENTITY a \"/m/x.mp3\">]><playlist "
     "xmlns=\"http://xspf.org/ns/0/\"><trackList><track><location>&a;</location></track>"
     "</trackList></playlist>",
     {},
     1},
    {"UTF-16 with its declaration",
     "wide.xspf",
     utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><playlist xmlns=\"http://xspf.org/ns/0/\">"
           u"<trackList><track><location>" +
               kCjk16 + u"</location></track></trackList></playlist>",
           false),
     {kCjk}},
    {"Latin-1 by its declaration",
     "latin1.xspf",
     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><playlist xmlns=\"http://xspf.org/ns/0/\">"
     "<trackList><track><location>/m/caf\xE9.mp3</location></track></trackList></playlist>",
     {"/m/café.mp3"}},
};

// The player's own list, read as the start reads cur.lst: nested playlists stay.
const KindCase kLstCases[] = {
    {"relative POSIX lines from the list's folder",
     "own.lst",
     "sub/a.mp3\r\n./b.mp3\r\n../c.mp3\r\n\r\n/abs/d.mp3\r\n",
     {"@/sub/a.mp3", "@/b.mp3", "^/c.mp3", "", "/abs/d.mp3"}},
    {"every other line exactly as written",
     "kept.lst",
     "http://host/x.mp3\r\nC:\\dir\\song.mp3\r\n#comment line\r\n/m/../odd//as written.mp3\r\n"
     "\\\\server\\share\\x.mp3\r\nfile:///m/a%20b.mp3\r\nd:/x.mp3\r\n#\r\n/m/list.m3u\r\n",
     {"http://host/x.mp3", "C:\\dir\\song.mp3", "#comment line", "/m/../odd//as written.mp3",
      "\\\\server\\share\\x.mp3", "file:///m/a%20b.mp3", "d:/x.mp3", "#", "/m/list.m3u"}},
    {"a list the original program wrote on Windows",
     "windows.lst",
     "C:\\Music\\a.mp3\r\nD:\\Песни\\b.mp3\r\n",
     {"C:\\Music\\a.mp3", "D:\\Песни\\b.mp3"}},
    {"UTF-16 big-endian",
     "wide.lst",
     utf16(u"/m/a.mp3\r\n" + kCjk16 + u"\r\n", true),
     {"/m/a.mp3", kCjk}},
};

// Copies each element of a PathList into a vector of std::string, using only size() and
// operator[], so EXPECT_EQ can compare it with an Entries literal and print both sides.
Entries entriesOf(const PathList& list) {
  Entries entries;
  for (size_t i = 0; i < list.size(); ++i) entries.emplace_back(list[i]);
  return entries;
}

// A temporary folder with the playlists' folder "pl" inside it.
class Folders {
 public:
  // dir is the only member and is built first, so pl can be created inside it here.
  Folders() { std::filesystem::create_directory(dir / "pl"); }
  // The playlists' folder that "@" stands for.
  std::string list() const { return dir / "pl"; }
  std::string placed(std::string text) const {
    for (size_t at = 0; (at = text.find_first_of("@^", at)) != std::string::npos;) {
      std::string folder = text[at] == '@' ? list() : dir.path();
      text.replace(at, 1, folder);
      // Resumes the search after the inserted folder, so a "@" or "^" inside the folder's own path
      // is never rewritten.
      at += folder.size();
    }
    return text;
  }
  TempDir dir;
};

// All rows of a table share one Folders, so a file one row writes stays there for the rows after
// it.
void expectEachRowReads(const KindCase* begin, const KindCase* end, NestedPlaylists nested) {
  Folders folders;
  // The nested playlists go in before any row is read, so the nesting rows find them.
  for (const auto& [name, bytes] : kNestedFiles) writeBytes(folders.list() + "/" + name, bytes);
  for (const KindCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->name);
    const std::string path = folders.list() + "/" + c->file;
    writeBytes(path, folders.placed(c->bytes));
    // The nesting mode comes from the caller: Expanded for the other players' formats, Kept for
    // the player's own list.
    PlaylistFile read = readPlaylistFile(path, nested);
    // A row with refusals is still expected to read Whole; leaving an entry out does not change
    // the status.
    EXPECT_EQ(read.read, PlaylistRead::Whole);
    Entries expected = c->entries;
    // The expected entries are placed by the same folders as the bytes, so both hold the same
    // absolute paths.
    for (std::string& entry : expected) entry = folders.placed(entry);
    EXPECT_EQ(entriesOf(read.paths), expected);
    // Prints the refusals themselves when their count differs.
    EXPECT_EQ(read.refused.size(), c->refused) << ::testing::PrintToString(read.refused);
  }
}

// Deduces N from the array, so the end pointer is always the table's true end.
template <size_t N>
void expectRows(const KindCase (&rows)[N], NestedPlaylists nested = NestedPlaylists::Expanded) {
  expectEachRowReads(rows, rows + N, nested);
}

TEST(PlaylistKinds, M3uReadsIntoTheFileNamesItLists) {
  expectRows(kM3uCases);
}
TEST(PlaylistKinds, PlsReadsIntoTheFileNamesItLists) {
  expectRows(kPlsCases);
}
TEST(PlaylistKinds, XspfReadsAsXml) {
  expectRows(kXspfCases);
}
TEST(PlaylistKinds, LstLinesAreEntriesAsWritten) {
  // The player's own list keeps nested playlists as entries, so it is read with Kept and not with
  // the default used above.
  expectRows(kLstCases, NestedPlaylists::Kept);
}

// cur.lst written back from a list read from it holds the same entries, and
// the same bytes where no line was relative.
TEST(PlaylistKinds, EveryLstRowRoundTrips) {
  // Rows are read with the default nesting, as the start reads cur.lst.
  Folders folders;
  for (const KindCase& c : kLstCases) {
    SCOPED_TRACE(c.name);
    const std::string path = folders.list() + "/" + c.file;
    writeBytes(path, c.bytes);
    PathList read = readPlaylistFile(path).paths;
    // Each row's list is written back as cur.lst in the same folder, over the previous row's copy.
    ASSERT_TRUE(writePlaylistFile(folders.list() + "/cur.lst", read));
    EXPECT_EQ(entriesOf(readPlaylistFile(folders.list() + "/cur.lst").paths), entriesOf(read));
    // Rows whose entries hold "@" or "^" had relative lines that come back as absolute paths, so
    // only their entries can match, not their bytes.
    bool nothingRelative = std::none_of(c.entries.begin(), c.entries.end(), [](auto& entry) {
      return entry.find_first_of("@^") != std::string::npos;
    });
    // A UTF-16 source is also kept out of the byte comparison.
    if (nothingRelative && !startsAsUtf16(c.bytes)) {
      EXPECT_EQ(readBytes(folders.list() + "/cur.lst"), c.bytes);
    }
  }
}

// By default a nested inner.m3u in a .lst stays one entry, resolved against the list's folder;
// with Expanded it becomes the track it lists.
TEST(PlaylistKinds, ExpandedOnlyWhenAsked) {
  Folders folders;
  writeBytes(folders.list() + "/inner.m3u", "/m/in.mp3\n");
  writeBytes(folders.list() + "/outer.lst", "inner.m3u\r\n");
  EXPECT_EQ(entriesOf(readPlaylistFile(folders.list() + "/outer.lst").paths),
            Entries{folders.list() + "/inner.m3u"});
  EXPECT_EQ(
      entriesOf(readPlaylistFile(folders.list() + "/outer.lst", NestedPlaylists::Expanded).paths),
      Entries{"/m/in.mp3"});
}

// Each numbered .m3u lists its own track and the next file, written kNestingDepth + 3 times so the
// chain goes past the limit; the read yields kNestingDepth tracks and a single refusal where it
// stops.
TEST(PlaylistKinds, NestingStopsAtItsDepth) {
  Folders folders;
  for (int i = 0; i <= kNestingDepth + 2; ++i) {
    writeBytes(folders.list() + "/" + std::to_string(i) + ".m3u",
               "/m/" + std::to_string(i) + ".mp3\n" + std::to_string(i + 1) + ".m3u\n");
  }
  PlaylistFile read = readPlaylistFile(folders.list() + "/0.m3u", NestedPlaylists::Expanded);
  EXPECT_EQ(read.paths.size(), static_cast<size_t>(kNestingDepth));
  EXPECT_EQ(read.refused.size(), 1u);
}

TEST(PlaylistKinds, UnicodeWithoutAMarkStillEndsAtItsFirstZeroByte) {
  TempDir dir;
  // substr(2) drops the byte order mark, leaving little-endian "/\0m\0…": the read stops at the
  // zero after "/", so the only entry is "/" and the status is CutAtZero.
  std::string bytes = utf16(u"/m/a.mp3\r\n", false).substr(2);
  writeBytes(dir / "bare.lst", bytes);
  PlaylistFile read = readPlaylistFile(dir / "bare.lst");
  EXPECT_EQ(read.read, PlaylistRead::CutAtZero);
  EXPECT_EQ(entriesOf(read.paths), Entries{"/"});
}

// The empty entry is left out of the .m3u8, and "#" inside a path does not make a comment because
// it does not start the line.
TEST(PlaylistKinds, SavedAsM3u8ReadsBackTheSame) {
  TempDir dir;
  PathList paths = {kCyrillic, "/m/#not a comment.mp3", "", kCjk, "/m/a.mp3"};
  // The upper-case name checks that the extension is matched whatever its case.
  for (const char* name : {"list.m3u8", "LIST.M3U8"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(writePlaylistFile(dir / name, paths));
    EXPECT_EQ(readBytes(dir / name),
              "#EXTM3U\n" + kCyrillic + "\n/m/#not a comment.mp3\n" + kCjk + "\n/m/a.mp3\n");
    EXPECT_EQ(entriesOf(readPlaylistFile(dir / name).paths),
              (Entries{kCyrillic, "/m/#not a comment.mp3", kCjk, "/m/a.mp3"}));
  }
  // A name ending in .lst is written in the player's own format even with ".m3u8" before it: no
  // header, and CRLF after the first line.
  ASSERT_TRUE(writePlaylistFile(dir / "list.m3u8.lst", paths));
  EXPECT_EQ(readBytes(dir / "list.m3u8.lst").substr(0, kCyrillic.size() + 2), kCyrillic + "\r\n");
}

}  // namespace

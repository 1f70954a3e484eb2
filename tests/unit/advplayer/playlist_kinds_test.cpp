// Other players' playlists, read through the one reader the program has:
// each fixture's bytes on disk, the exact entries that come out.
#include <string>
#include <vector>

#include "advplayer/playlist_file.h"
#include "temp_dir.h"

namespace {

using Entries = std::vector<std::string>;
using namespace std::string_literals;

std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}
std::u16string repeated(const std::u16string& text, int times) {
  std::u16string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// Names far beyond a line of ASCII: two and three bytes a character.
const std::string kCyrillic = "/музыка/" + repeated("Длинное имя песни ", 8) + ".mp3";
const std::u16string kCyrillic16 = u"/музыка/" + repeated(u"Длинное имя песни ", 8) + u".mp3";
const std::string kCjk = "/音楽/" + repeated("長い曲の名前", 12) + ".wav";
const std::u16string kCjk16 = u"/音楽/" + repeated(u"長い曲の名前", 12) + u".wav";

std::string percentEncoded(const std::string& path) {
  std::string encoded;
  for (unsigned char c : path) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '/' || c == '.' || c == '-' || c == '_';
    char escape[4];
    snprintf(escape, sizeof escape, "%%%02X", c);
    encoded += plain ? std::string(1, static_cast<char>(c)) : std::string(escape);
  }
  return encoded;
}

std::string utf16(const std::u16string& text, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t unit : text) {
    char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

struct KindCase {
  const char* name;
  const char* file;
  std::string bytes;
  Entries entries;  // "@" at the start stands for the playlist's folder
};

const KindCase kKindCases[] = {
    {"M3U with a BOM and CRLF",
     "list.m3u",
     "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:61,Artist - Song\r\n/m/a b.mp3\r\n\r\n/m/c.wav\r\n",
     {"/m/a b.mp3", "/m/c.wav"}},
    {"M3U8 with EXTINF, file URIs and names of many bytes",
     "phone.m3u8",
     "#EXTM3U\n#EXTINF:200,Песня\nfile://" + percentEncoded(kCyrillic) +
         "\n#EXTINF:-1,曲\nfile://localhost" + percentEncoded(kCjk) +
         "\nFILE:///m/100%25%20sure.mp3\n" + kCjk + "\n",
     {kCyrillic, kCjk, "/m/100% sure.mp3", kCjk}},
    {"only file URIs of this machine name a file",
     "mixed.m3u8",
     "#EXTM3U\nhttp://radio.example/stream.mp3\nfile://elsewhere/m/x.mp3\n"
     "souphttpsrc location=x ! decodebin\nfile:///m/zero%00.mp3\nfile:///m/kept.mp3\n",
     {"@/souphttpsrc location=x ! decodebin", "/m/kept.mp3"}},
    {"M3U by its extension, without a header",
     "plain.M3U",
     "# a comment\n/m/a.mp3\nb.mp3\n",
     {"/m/a.mp3", "@/b.mp3"}},
    {"M3U by its header, whatever the extension",
     "exported",
     "#EXTM3U\n#EXTINF:1,x\n/m/a.mp3",
     {"/m/a.mp3"}},
    {"PLS in the order of its numbers",
     "radio.pls",
     "[playlist]\r\nNumberOfEntries=3\r\nFile2=/m/second.mp3\r\nTitle2=Two\r\nFile1=file:///m/"
     "first%20one.mp3\r\nLength1=10\r\nfile10=tenth.wav\r\nFile3=https://stream.example/x\r\n"
     "Version=2\r\n",
     {"/m/first one.mp3", "/m/second.mp3", "@/tenth.wav"}},
    {"XSPF locations, escaped and relative",
     "list.xspf",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<playlist version=\"1\" "
     "xmlns=\"http://xspf.org/ns/0/\">\n <trackList>\n  <track><location>file:///m/rock%20&amp;"
     "%20roll.mp3</location><title>R&amp;R</title></track>\n  <track>\n   <location>\n    "
     "sub/with%20space.mp3\n   </location>\n  </track>\n  <track><location>http://example.org/"
     "a.mp3</location></track>\n  <track><location>file://" +
         percentEncoded(kCjk) + "</location></track>\n </trackList>\n</playlist>\n",
     {"/m/rock & roll.mp3", "@/sub/with space.mp3", kCjk}},
    {"UTF-16 little-endian M3U",
     "windows.m3u",
     utf16(u"#EXTM3U\r\n#EXTINF:5,Песня\r\n" + kCyrillic16 + u"\r\n" + kCjk16 + u"\r\n", false),
     {kCyrillic, kCjk}},
    {"UTF-16 big-endian .lst",
     "cur.lst",
     utf16(u"/m/a.mp3\r\n" + kCjk16 + u"\r\n", true),
     {"/m/a.mp3", kCjk}},
    {"relative lines of a .lst, which keeps '#' lines as names",
     "own.lst",
     "sub/a.mp3\r\n./b.mp3\r\n../c.mp3\r\n#1 hit.mp3\r\n\r\n/abs/d.mp3\r\n",
     {"@/sub/a.mp3", "@/b.mp3", "@/../c.mp3", "@/#1 hit.mp3", "", "/abs/d.mp3"}},
};

Entries entriesOf(const PathList& list) {
  Entries entries;
  for (size_t i = 0; i < list.size(); ++i) entries.emplace_back(list[i]);
  return entries;
}

TEST(PlaylistKinds, EveryKindReadsIntoTheFileNamesItLists) {
  TempDir dir;
  for (const KindCase& c : kKindCases) {
    SCOPED_TRACE(c.name);
    writeBytes(dir / c.file, c.bytes);
    PlaylistFile read = readPlaylistFile(dir / c.file);
    EXPECT_EQ(read.read, PlaylistRead::Whole);
    Entries expected = c.entries;
    for (std::string& entry : expected) {
      if (entry.starts_with("@")) entry = dir.path() + entry.substr(1);
    }
    EXPECT_EQ(entriesOf(read.paths), expected);
  }
}

TEST(PlaylistKinds, UnicodeWithoutAMarkStillEndsAtItsFirstZeroByte) {
  TempDir dir;
  std::string bytes = utf16(u"/m/a.mp3\r\n", false).substr(2);
  writeBytes(dir / "bare.lst", bytes);
  PlaylistFile read = readPlaylistFile(dir / "bare.lst");
  EXPECT_EQ(read.read, PlaylistRead::CutAtZero);
  EXPECT_EQ(entriesOf(read.paths), Entries{"/"});
}

TEST(PlaylistKinds, SavedAsM3u8ReadsBackTheSame) {
  TempDir dir;
  PathList paths = {kCyrillic, "/m/#not a comment.mp3", "", kCjk, "/m/a.mp3"};
  for (const char* name : {"list.m3u8", "LIST.M3U8"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(writePlaylistFile(dir / name, paths));
    EXPECT_EQ(readBytes(dir / name),
              "#EXTM3U\n" + kCyrillic + "\n/m/#not a comment.mp3\n" + kCjk + "\n/m/a.mp3\n");
    EXPECT_EQ(entriesOf(readPlaylistFile(dir / name).paths),
              (Entries{kCyrillic, "/m/#not a comment.mp3", kCjk, "/m/a.mp3"}));
  }
  ASSERT_TRUE(writePlaylistFile(dir / "list.m3u8.lst", paths));
  EXPECT_EQ(readBytes(dir / "list.m3u8.lst").substr(0, kCyrillic.size() + 2), kCyrillic + "\r\n");
}

}  // namespace

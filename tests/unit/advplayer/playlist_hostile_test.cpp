// Hostile playlists: what a fuzzer and a careless writer hand the readers.
// Each reads in time linear in its size: eight times the bytes cost less
// than 24 times the time, three times a linear reader's cost and well below
// a quadratic one's (64). The two sizes are read in turns, three rounds, and
// the best of each counts, so a loaded machine's pauses fall on both alike.
#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

#include "advplayer/playlist_file.h"
#include "temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string repeated(const std::string& text, size_t bytes) {
  std::string all;
  all.reserve(bytes + text.size());
  while (all.size() < bytes) all += text;
  return all;
}

const std::string kHead =
    "<?xml version=\"1.0\"?><playlist xmlns=\"http://xspf.org/ns/0/\"><trackList><track>";

struct Hostile {
  const char* name;
  const char* file;
  std::function<std::string(size_t bytes)> make;
};

const Hostile kHostile[] = {
    {"a location of '&' without ';'", "amp.xspf",
     [](size_t n) { return kHead + "<location>" + std::string(n, '&') + "</location>"; }},
    {"a location of '&amp;'", "amps.xspf",
     [](size_t n) {
       return kHead + "<location>/m/" + repeated("&amp;", n) +
              "</location></track></trackList>"
              "</playlist>";
     }},
    {"unclosed <location>s", "open.xspf",
     [](size_t n) { return kHead + repeated("<location>", n); }},
    {"line feeds as character references", "breaks.xspf",
     [](size_t n) {
       return kHead + repeated("<location>/m/&#10;a</location>", n) +
              "</track></trackList>"
              "</playlist>";
     }},
    {"empty lines", "empty.lst", [](size_t n) { return std::string(n, '\n'); }},
    {"carriage returns", "cr.m3u", [](size_t n) { return "#EXTM3U\n" + std::string(n, '\r'); }},
    {"blank lines of an M3U", "blank.m3u", [](size_t n) { return repeated("  \t \n", n); }},
    {"one line of blanks", "line.m3u", [](size_t n) { return std::string(n, ' ') + "x"; }},
    {"escaped line breaks", "esc.m3u",
     [](size_t n) { return repeated("file:///m/a%0Ab.mp3\n", n); }},
    {"escapes without digits", "pct.m3u", [](size_t n) { return "/m/" + std::string(n, '%'); }},
    {"a PLS key of blanks", "key.pls",
     [](size_t n) { return "[playlist]\nFile1" + std::string(n, ' ') + "=/m/a.mp3\n"; }},
    {"a list naming itself", "self.m3u", [](size_t n) { return repeated("self.m3u\n", n); }},
};

Clock::duration timedRead(const std::string& path) {
  auto start = Clock::now();
  PlaylistFile read = readPlaylistFile(path, NestedPlaylists::Expanded);
  Clock::duration took = Clock::now() - start;
  EXPECT_LE(read.refused.size(), 21u);  // named up to a count, then counted
  return took;
}

TEST(HostilePlaylists, EachReadsInTimeLinearInItsSize) {
  // Each size in a folder of its own, so a file keeps its name (a list that
  // names itself names the file itself).
  TempDir smallDir;
  TempDir largeDir;
  constexpr size_t kSmall = 256 << 10;
  constexpr size_t kGrowth = 8;
  for (const Hostile& h : kHostile) {
    SCOPED_TRACE(h.name);
    const std::string smallFile = smallDir / h.file;
    const std::string largeFile = largeDir / h.file;
    writeBytes(smallFile, h.make(kSmall));
    writeBytes(largeFile, h.make(kGrowth * kSmall));
    Clock::duration small = Clock::duration::max();
    Clock::duration large = Clock::duration::max();
    for (int round = 0; round < 3; ++round) {
      small = std::min(small, timedRead(smallFile));
      large = std::min(large, timedRead(largeFile));
    }
    // Below a few milliseconds the clock measures the machine, not the reader.
    Clock::duration floor = std::chrono::milliseconds(5);
    EXPECT_LT(large, 3 * kGrowth * std::max(small, floor))
        << std::chrono::duration<double>(small).count() << " s for 256 kB, "
        << std::chrono::duration<double>(large).count() << " s for 2 MB";
  }
}

TEST(HostilePlaylists, NoEntryHoldsALineBreakOrAZeroByte) {
  TempDir dir;
  const std::pair<const char*, std::string> files[] = {
      {"a.m3u", "file:///t/a%0Ab.mp3\nfile:///t/c%0D%0A/etc/passwd\n/t/ok.mp3\n"},
      {"a.pls", "[playlist]\nFile1=file:///t/x%0Dy.mp3\nFile2=/t/ok.mp3\n"},
      {"a.xspf", kHead + "<location>/t/a&#10;b</location></track><track><location>/t/c&#13;d"
                         "</location></track><track><location>/t/e&#x0D;&#x0A;f</location>"
                         "</track><track><location>/t/ok.mp3</location></track></trackList>"
                         "</playlist>"},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    writeBytes(dir / name, bytes);
    PlaylistFile read = readPlaylistFile(dir / name);
    ASSERT_EQ(read.paths.size(), 1u);
    EXPECT_EQ(read.paths[0], "/t/ok.mp3");
    EXPECT_FALSE(read.refused.empty());
    // Written and read back, the list is the same one entry.
    ASSERT_TRUE(writePlaylistFile(dir / "cur.lst", read.paths));
    EXPECT_EQ(readBytes(dir / "cur.lst"), "/t/ok.mp3\r\n");
  }
}

}  // namespace

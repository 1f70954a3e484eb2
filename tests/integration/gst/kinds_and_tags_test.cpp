// Every kind of file the player lists opens and plays to its end on the
// device, and what a file's tags say reaches DeviceTags as valid, bounded
// UTF-8 whatever the file holds: broken, huge and hostile tags included.
#include <glib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "device_test.h"
#include "head/media_contents.h"
#include "head/media_files.h"
#include "head/media_format_list.h"
#include "media/gst/tag_reading.h"
#include "test_media.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Tags put into the stream by the pipeline; only the tagged samples' muxers keep them, and the
// tests below check title, artist, album, track number and genre from it.
const std::string kTags =
    "taginject tags=\"title=Song,artist=Band,album=Record,album-artist=Various,"
    "track-number=(uint)3,album-disc-number=(uint)2,genre=Rock\"";

struct Sample {
  const char* name;
  std::string description;  // its "out" is a filesink
  bool tagged;              // the muxer writes kTags into the file
};

// One generated file of each listed kind, by the kind's name in the list.
const std::map<std::string, Sample>& samples() {
  // Both pieces are built on each call, but only the first call's are used, when the static table
  // is made. The sine ends in " ! ", so each description goes on with an element; in the AVI one
  // it links the sound to the muxer's pad "mux.".
  const std::string sine = testmedia::sineSource(5) + " ! ";
  const std::string out = " ! filesink name=out";
  // Keyed by the kind's name in media_files::kMediaFormats: a listed kind with no entry here fails
  // the test below.
  static const std::map<std::string, Sample> table = {
      {"mpeg-layer3", {"k.mp3", sine + kTags + " ! lamemp3enc ! id3v2mux" + out, true}},
      {"mpeg-layer2", {"k.mp2", sine + "twolamemp2enc" + out, false}},
      {"wave", {"k.wav", sine + "wavenc" + out, false}},
      {"avi",
       {"k.avi",
        "videotestsrc num-buffers=13 ! video/x-raw,width=176,height=144,framerate=25/1 ! "
        "jpegenc ! avimux name=mux" +
            out + " " + sine + "mux.",
        false}},
      {"flac", {"k.flac", sine + kTags + " ! flacenc" + out, true}},
      {"ogg-vorbis", {"k.ogg", sine + kTags + " ! audioconvert ! vorbisenc ! oggmux" + out, true}},
      {"ogg-opus",
       {"k.opus", sine + kTags + " ! audioconvert ! audioresample ! opusenc ! oggmux" + out, true}},
      {"mp4", {"k.m4a", sine + kTags + " ! audioconvert ! avenc_aac ! mp4mux" + out, true}},
      {"adts",
       {"k.aac", sine + "audioconvert ! avenc_aac ! aacparse ! audio/mpeg,stream-format=adts" + out,
        false}},
      {"asf", {"k.wma", sine + "audioconvert ! avenc_wmav2 ! avmux_asf" + out, false}},
      {"aiff",
       {"k.aiff", sine + "audioconvert ! audio/x-raw,format=S16BE ! avmux_aiff" + out, false}},
      // WavPack's tags are APEv2, after the audio.
      {"wavpack", {"k.wv", sine + kTags + " ! audioconvert ! wavpackenc ! apev2mux" + out, true}},
      {"matroska",
       {"k.mka", sine + kTags + " ! audioconvert ! vorbisenc ! matroskamux" + out, true}},
  };
  return table;
}

// Plays the open file to its end; true when it got there.
class KindsTest : public DeviceTest {
 protected:
  ::testing::AssertionResult playsToItsEnd(const std::string& path) {
    // Cleared so that front() is this file's report, not one left from an earlier file or case.
    reports.clear();
    open(path);
    device->DevicePlay();
    if (auto waited = waitForReports(1, 10s); !waited) return waited;
    const Report& end = reports.front();
    // A length of -1 means DeviceLength threw; with the length above zero and the position equal
    // to it, the report is the end of a file that was open.
    if (end.mode != media::ModeStopped || end.position != end.length || end.length <= 0)
      return ::testing::AssertionFailure() << "ended at " << end;
    return ::testing::AssertionSuccess();
  }
};

TEST_F(KindsTest, EveryListedKindIsTakenAtTheDoorsPlaysToItsEndAndTellsItsTags) {
  for (const media_files::MediaFormat& format : media_files::kMediaFormats) {
    auto found = samples().find(std::string(format.kind));
    ASSERT_NE(found, samples().end()) << format.kind << " is listed but has no sample here";
    const Sample& sample = found->second;
    std::string path = testmedia::encoded(sample.name, sample.description);
    SCOPED_TRACE(sample.name);
    EXPECT_TRUE(media_files::isMedia(path));
    std::optional<std::string> type = media_files::mediaTypeOfFile(path);
    ASSERT_TRUE(type);
    // Spaces around both sides make the search match a whole word of the space-separated list
    // only: a type that is just the start of a listed one is not found.
    EXPECT_NE((" " + std::string(format.types) + " ").find(" " + *type + " "), std::string::npos)
        << *type;
    EXPECT_TRUE(playsToItsEnd(path));
    // Read after the end, while the file is still open; untagged samples are checked only for
    // opening and playing.
    media::MediaTags tags = device->DeviceTags();
    if (!sample.tagged) continue;
    EXPECT_EQ(tags.title, "Song");
    EXPECT_EQ(tags.artists, std::vector<std::string>{"Band"});
    EXPECT_EQ(tags.album, "Record");
    EXPECT_EQ(tags.trackNumber, 3);
    EXPECT_EQ(tags.genres, std::vector<std::string>{"Rock"});
  }
  device->DeviceClose();
  // A closed device must give the default, empty tags, not the last file's.
  EXPECT_EQ(device->DeviceTags(), media::MediaTags{}) << "tags of a closed file";
}

// Runs a line of Python with Debian's python3-mutagen on a file.
void mutagen(const std::string& script, const std::string& path) {
  // The script reads the file as sys.argv[1]: the script goes in double quotes, the path in single
  // quotes.
  std::string command = "/usr/bin/python3 -c \"" + script + "\" '" + path + "'";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("mutagen: " + path);
}

// The "s" suffix keeps the zero bytes inside; a plain literal would end at the first one. Covers
// are compared byte for byte against this.
const std::string kJpeg = "\xFF\xD8\xFF\xE0\0\x10JFIF\0"s + std::string(200, 'j');

// The prepared next file's tags are there the moment it is opened at the end
// of the entry before (held at the sink, none of it has reached the sink
// yet), and its picture follows from the sink once it plays.
TEST_F(KindsTest, ThePreparedFilesTagsComeWithTheSwitchAndItsPictureWithItsSound) {
  std::string next = testmedia::encoded(
      "next.flac", testmedia::sineSource(5) + " ! " + kTags + " ! flacenc ! filesink name=out");
  testmedia::bytesFile("next.jpg", kJpeg);
  // The script finds the picture by cutting "flac" off the path and adding "jpg": next.flac
  // becomes next.jpg, the file just written.
  mutagen(
      "import sys,mutagen.flac as m; f=m.FLAC(sys.argv[1]); p=m.Picture(); p.type=3; "
      "p.mime='image/jpeg'; p.data=open(sys.argv[1][:-4]+'jpg','rb').read(); "
      "f.add_picture(p); f.save()",
      next);
  open(testmedia::longWav());
  device->DevicePlay();
  // Prepared while the long file plays; the first report is the long file's end, after which it is
  // closed and the next opened, as the engine does.
  device->DevicePrepare(next);
  ASSERT_TRUE(waitForReports(1, 10s));
  device->DeviceClose();
  open(next);
  media::MediaTags tags = device->DeviceTags();
  EXPECT_EQ(tags.title, "Song");
  EXPECT_EQ(tags.artists, std::vector<std::string>{"Band"});
  EXPECT_EQ(tags.coverFile, "") << "opened afresh, not taken from the hand-over";
  device->DevicePlay();
  // The second report is the end of next.flac; only after it has played are album and cover
  // checked.
  ASSERT_TRUE(waitForReports(2, 10s));
  tags = device->DeviceTags();
  EXPECT_EQ(tags.album, "Record");
  ASSERT_NE(tags.coverFile, "");
  EXPECT_EQ(testmedia::bytesOf(tags.coverFile), kJpeg);
}

// ID3v2 made by hand: a 2.3 or 2.4 tag of the given frames, in front of a
// tagless MP3.
std::string frame(const std::string& id, const std::string& body, int version) {
  std::string out = id;
  uint32_t n = static_cast<uint32_t>(body.size());
  for (int shift : {24, 16, 8, 0}) {
    // In 2.4 each size byte holds 7 bits (shifts 21, 14, 7, 0); in 2.3 it holds 8. A 200-byte body
    // gives 0, 0, 0, 200 in 2.3 and 0, 0, 1, 72 in 2.4 (1 × 128 + 72).
    uint32_t part = version == 4 ? (n >> (shift / 8 * 7)) & 0x7F : (n >> shift) & 0xFF;
    out += static_cast<char>(part);
  }
  // Two zero flag bytes go between the size and the body.
  return out + "\0\0"s + body;
}

std::string id3(const std::string& frames, int version) {
  // "ID3", the major version, then zero revision and zero flags.
  std::string out = "ID3"s + static_cast<char>(version) + "\0\0"s;
  uint32_t n = static_cast<uint32_t>(frames.size());
  // The tag size is written 7 bits a byte in both versions and leaves out this 10-byte header: 300
  // bytes of frames give 0, 0, 2, 44.
  for (int shift : {21, 14, 7, 0}) out += static_cast<char>((n >> shift) & 0x7F);
  return out + frames;
}

std::string id3v1(const std::string& title, const std::string& artist) {
  // resize pads with zero bytes or cuts the text, so each field has its size exactly.
  auto field = [](std::string text, size_t size) {
    text.resize(size, '\0');
    return text;
  };
  // 3 + 30 + 30 + 30 + 4 + 30 + 1 makes 128 bytes; tagged() puts them after the sound.
  return "TAG" + field(title, 30) + field(artist, 30) + field("", 30) + field("1999", 4) +
         field("", 30) + "\x0C"s;
}

std::string apic(const std::string& picture) {
  // A zero encoding byte, the MIME type ended by a zero, one picture-type byte, an empty
  // description's ending zero, then the picture's bytes.
  return "\0image/jpeg\0\x03\0"s + picture;
}

std::string plainMp3() {
  return testmedia::bytesOf(testmedia::fourMp3(), 40000);  // a second of sound, no tags
}

std::string tagged(const std::string& name, const std::string& front,
                   const std::string& back = "") {
  // The front tag goes before a second of tagless MP3 sound and the back one after it.
  return testmedia::bytesFile(name, front + plainMp3() + back);
}

// Two ARTIST comments in one FLAC file, as tag editors write a duet (with
// Debian's python3-mutagen, in the system's Python).
std::string twoArtistFlac() {
  std::string path =
      testmedia::encoded("duet.flac", testmedia::sineSource(5) + " ! flacenc ! filesink name=out");
  std::string script =
      "import mutagen.flac,sys; f=mutagen.flac.FLAC(sys.argv[1]); "
      "f['artist']=['Ann','Bob']; f['title']='Duet'; f.save()";
  std::string command = "/usr/bin/python3 -c \"" + script + "\" '" + path + "'";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("mutagen: " + path);
  return path;
}

struct TagCase {
  const char* name;
  std::function<std::string()> file;
  std::string title;
  std::vector<std::string> artists;
  // NoCover wants an empty coverFile; CoverInCache a copy of kJpeg in media::coverFolder(), gone
  // at close; CoverBeside the folder's own cover.jpg.
  enum { NoCover, CoverInCache, CoverBeside } cover;
};

TEST_F(KindsTest, TagsOfEveryShapeComeOutValidBoundedAndWithoutStallingTheOpen) {
  // 1 << 20 is 1048576 bytes; the case's lambda takes it by reference, so the cases are used only
  // while it lives.
  const std::string millionChars(1 << 20, 'x');
  const TagCase cases[] = {
      {"no tags", [] { return tagged("none.mp3", ""); }, "", {}, TagCase::NoCover},
      {"only a title",
       [] { return tagged("only.mp3", id3(frame("TIT2", "\0Only"s, 3), 3)); },
       "Only",
       {},
       TagCase::NoCover},
      {"Latin-1 ID3v1",
       [] { return tagged("v1.mp3", "", id3v1("Caf\xE9", "Bj\xF6rk")); },
       "Caf\u00e9",
       {"Bj\u00f6rk"},
       TagCase::NoCover},
      {"UTF-16 ID3v2",
       [] {
         // Encoding byte 1, then FF FE as a little-endian byte order mark, two bytes a character
         // and two zero bytes at the end.
         std::string text =
             "\x01\xFF\xFE"
             "D\0u\0e\0t\0 \0\x6a\x26\0\0"s;  // "Duet ♪"
         return tagged("utf16.mp3", id3(frame("TIT2", text, 3) + frame("TPE1", "\0Pair"s, 3), 3));
       },
       "Duet \u266a",
       {"Pair"},
       TagCase::NoCover},
      {"two artists in Vorbis comments", twoArtistFlac, "Duet", {"Ann", "Bob"}, TagCase::NoCover},
      {"a cover inside",
       [] { return tagged("cover.mp3", id3(frame("APIC", apic(kJpeg), 3), 3)); },
       "",
       {},
       TagCase::CoverInCache},
      {"a cover in the folder",
       [] {
         // The song has no tags of its own, so the only cover is the cover.jpg beside it.
         fs::create_directories(testmedia::folder() + "/album");
         testmedia::bytesFile("album/cover.jpg", kJpeg);
         return tagged("album/song.mp3", "");
       },
       "",
       {},
       TagCase::CoverBeside},
      {"a 50 MB cover",
       [] {
         // 50 << 20 is 52428800 bytes after the header; the case wants no cover file at all.
         std::string huge = kJpeg + std::string(50 << 20, 'h');
         return tagged("huge.mp3", id3(frame("APIC", apic(huge), 3), 3));
       },
       "",
       {},
       TagCase::NoCover},
      {"a cover that is no picture",
       [] { return tagged("text.mp3", id3(frame("APIC", apic("just some words"), 3), 3)); },
       "",
       {},
       TagCase::NoCover},
      {"invalid UTF-8 said to be UTF-8",
       [] {
         // A 2.4 frame whose encoding byte is the one given to UTF-8, holding bytes that are not
         // UTF-8.
         return tagged("bad.mp3", id3(frame("TIT2",
                                            "\x03"
                                            "ab\xFF\xFE\xC3"
                                            "cd"s,
                                            4),
                                      4));
       },
       "",
       {},
       TagCase::NoCover},
      {"a title of a million characters",
       [&] { return tagged("long.mp3", id3(frame("TIT2", "\0"s + millionChars, 3), 3)); },
       "",
       {},
       TagCase::NoCover},
  };
  for (const TagCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = c.file();
    // Playing to the end first also shows the open did not stall, whatever the tags hold.
    ASSERT_TRUE(playsToItsEnd(path));
    media::MediaTags tags = device->DeviceTags();
    // Title, album and date, in every case, must be valid UTF-8 of at most kTagTextBytes bytes.
    for (const std::string& text : {tags.title, tags.album, tags.date}) {
      EXPECT_TRUE(g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr));
      EXPECT_LE(text.size(), media::kTagTextBytes);
    }
    if (std::string(c.name) == "invalid UTF-8 said to be UTF-8") {
      // Valid (above) is all: the demuxer may read it in another character set or drop it.
    } else if (std::string(c.name) == "a title of a million characters") {
      // Each 'x' is one byte, so the cut title is exactly kTagTextBytes of them.
      EXPECT_EQ(tags.title, std::string(media::kTagTextBytes, 'x'));
    } else {
      EXPECT_EQ(tags.title, c.title);
      EXPECT_EQ(tags.artists, c.artists);
    }
    switch (c.cover) {
      case TagCase::NoCover:
        EXPECT_EQ(tags.coverFile, "");
        break;
      case TagCase::CoverBeside:
        EXPECT_EQ(tags.coverFile, testmedia::folder() + "/album/cover.jpg");
        break;
      case TagCase::CoverInCache: {
        EXPECT_EQ(fs::path(tags.coverFile).parent_path(), media::coverFolder());
        EXPECT_EQ(testmedia::bytesOf(tags.coverFile), kJpeg);
        // Closing here removes the cached picture; the next case's open starts afresh.
        device->DeviceClose();
        EXPECT_FALSE(fs::exists(tags.coverFile)) << "the picture outlives its file";
        break;
      }
    }
  }
}

TEST(TagText, InvalidBytesAreReplacedAndLongTextsCutAtACharacter) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"a\xFF"
       "b",
       "a\uFFFDb"},
      {"\xC3", "\uFFFD"},                      // a character cut short
      {"\xE2\x99\xAA\xE2\x99\xAA", "\u266a"},  // two of three bytes each fit no second
  };
  // The two-note case gets a limit of 5: each note is 3 bytes, so the second would need bytes 4 to
  // 6 and is dropped whole, leaving one note. The others get 64, room for all.
  for (const auto& [in, out] : cases)
    EXPECT_EQ(media::boundedUtf8(in, in == "\xE2\x99\xAA\xE2\x99\xAA" ? 5 : 64), out) << in;
}

}  // namespace

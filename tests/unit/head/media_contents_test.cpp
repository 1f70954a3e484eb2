// Which files a door other than the Add dialog opens: the first bytes of each
// kind the player plays, and everything that is not a readable regular file
// of one.
#include "head/media_contents.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "head/media_files.h"
#include "head/media_format_list.h"

namespace {

using namespace std::string_literals;

// One sample of the first bytes of each kind, as its encoders and muxers write them.
const std::pair<std::string, const char*> kSamples[] = {
    {"RIFF\x24\0\0\0WAVEfmt "s, "audio/x-wav"},
    {"RIFF\x24\0\0\0AVI LIST"s, "video/x-msvideo"},
    {"ID3\x04\0\0"s, "audio/mpeg"},
    {"\xFF\xFB\x90\x64"s, "audio/mpeg"},   // MPEG-1 layer III
    {"\xFF\xFD\x90\x64"s, "audio/x-mp2"},  // MPEG-1 layer II
    {"\xFF\xF1\x50\x80"s, "audio/aac"},    // ADTS, MPEG-4
    {"\xFF\xF9\x50\x80"s, "audio/aac"},    // ADTS, MPEG-2
    {"fLaC\0\0\0\x22"s, "audio/flac"},
    {"OggS\0\x02"s + std::string(20, '\0') + "\x01\x1e\x01vorbis"s, "audio/x-vorbis+ogg"},
    {"OggS\0\x02"s + std::string(20, '\0') + "\x01\x13OpusHead"s, "audio/x-opus+ogg"},
    {"\0\0\0\x20"
     "ftypM4A \0\0\0\0"s,
     "audio/mp4"},
    {"\0\0\0\x18"
     "ftypmp42\0\0\0\0"s,
     "video/mp4"},
    {"\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\0\xAA\0\x62\xCE\x6C"s, "audio/x-ms-wma"},
    {"FORM\0\0\x10\0AIFFCOMM"s, "audio/x-aiff"},
    {"FORM\0\0\x10\0AIFCFVER"s, "audio/x-aiff"},
    {"wvpk\x20\0\0\0"s, "audio/x-wavpack"},
    {"\x1A\x45\xDF\xA3\x9F\x42\x86\x81\x01\x42\x82\x88matroska"s, "audio/x-matroska"},
    {"\x1A\x45\xDF\xA3\x9F\x42\x86\x81\x01\x42\x82\x84webm"s, "video/webm"},
};

TEST(MediaContents, TheFirstBytesNameTheKind) {
  for (const auto& [bytes, type] : kSamples)
    EXPECT_EQ(media_files::mediaTypeOfContents(bytes), type) << type;
  const std::string refused[] = {
      "\xFF\xFF\x90\x64"s,  // layer I: not played here
      "RIFF\x24\0\0\0RMID"s,
      "RIFF"s,
      "#EXTM3U\n"s,
      ""s,
      "OggS\0\x02"s + std::string(20, '\0') + "\x01\x1e\x01theora"s,  // Ogg, but no sound kind
      "FORM\0\0\x10\0ILBM"s,                                          // an IFF picture
      "\x89PNG\r\n\x1A\n"s,
      "\xFF\xD8\xFF\xE0"s,  // pictures
  };
  for (const std::string& bytes : refused)
    EXPECT_FALSE(media_files::mediaTypeOfContents(bytes)) << bytes.substr(0, 8);
}

// Every kind in the list is one that some first bytes are found as, so no
// listed kind is refused at a door whatever the file holds.
TEST(MediaContents, EveryListedKindIsOneTheContentsName) {
  for (const media_files::MediaFormat& format : media_files::kMediaFormats) {
    bool named = false;
    for (const auto& [bytes, type] : kSamples) {
      std::optional<std::string> found = media_files::mediaTypeOfContents(bytes);
      named |= found && (" " + std::string(format.types) + " ").find(" " + *found + " ") !=
                            std::string::npos;
    }
    EXPECT_TRUE(named) << format.kind << " is listed but nothing is found as it";
  }
}

TEST(MediaContents, OnlyReadableRegularFilesOpen) {
  char pattern[] = "/tmp/orvane-types-XXXXXX";
  std::string folder = mkdtemp(pattern);
  auto write = [&folder](const std::string& name, const std::string& bytes) {
    std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
    return folder + "/" + name;
  };
  std::string wav = write("a.wav", "RIFF\x24\0\0\0WAVEfmt "s);
  std::string flacNamedOgg = write("lies.ogg", "fLaC\0\0\0\x22"s);
  std::string noName = write("track", "ID3\x04\0\0"s);
  std::string text = write("a.mp3", "not sound at all");
  std::string empty = write("b.wav", "");
  std::string locked = write("c.wav", "RIFF\x24\0\0\0WAVEfmt "s);
  chmod(locked.c_str(), 0);
  mkfifo((folder + "/pipe.wav").c_str(), 0600);
  EXPECT_EQ(media_files::mediaTypeOfFile(wav), "audio/x-wav");
  EXPECT_EQ(media_files::mediaTypeOfFile(flacNamedOgg), "audio/flac");
  EXPECT_EQ(media_files::mediaTypeOfFile(noName), "audio/mpeg");
  for (const std::string& refused :
       {text, empty, folder, folder + "/missing.wav", folder + "/pipe.wav",
        folder + "/" + std::string(10000, 'x')}) {
    EXPECT_FALSE(media_files::mediaTypeOfFile(refused)) << refused.substr(0, 80);
  }
  if (geteuid() != 0) {
    EXPECT_FALSE(media_files::mediaTypeOfFile(locked)) << "unreadable";
  }
  std::filesystem::remove_all(folder);
}

// The menu entry the build writes offers exactly the listed media types and
// the playlists' types, so a file manager offers the player for nothing it refuses.
TEST(MediaContents, TheMenuEntryOffersTheListedTypes) {
  std::ifstream entry(ORVANE_BUILT_DESKTOP_ENTRY);
  ASSERT_TRUE(entry) << ORVANE_BUILT_DESKTOP_ENTRY;
  std::string line, offered;
  while (std::getline(entry, line))
    if (line.rfind("MimeType=", 0) == 0) offered = line.substr(9);
  std::string listed;
  for (const std::string& type : media_files::mediaTypes()) listed += type + ";";
  listed += "audio/x-mpegurl;audio/x-scpls;application/xspf+xml;";
  EXPECT_EQ(offered, listed);
}

}  // namespace

// Which files the media controls open: the first bytes of each type the
// player plays, and everything that is not a readable regular file of one.
#include "mpris/media_types.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "mpris/media_type_list.h"

namespace {

using namespace std::string_literals;

// Sniffed from the first bytes: RIFF by its form type, an ID3 tag, MPEG frame headers, OggS and
// fLaC. A RIFF of another form, a bare RIFF, playlist text and no bytes all give no type.
TEST(MediaTypes, TheFirstBytesNameTheType) {
  const std::pair<std::string, const char*> cases[] = {
      {"RIFF\x24\0\0\0WAVEfmt "s, "audio/x-wav"},
      {"RIFF\x24\0\0\0AVI LIST"s, "video/x-msvideo"},
      {"ID3\x04\0\0"s, "audio/mpeg"},
      {"\xFF\xFB\x90\x64"s, "audio/mpeg"},   // MPEG-1 layer III
      {"\xFF\xFD\x90\x64"s, "audio/x-mp2"},  // MPEG-1 layer II
      {"OggS\0\x02"s, "audio/ogg"},
      {"fLaC\0\0\0\x22"s, "audio/flac"},
      {"\xFF\xFF\x90\x64"s, nullptr},  // layer I: not played here
      {"RIFF\x24\0\0\0RMID"s, nullptr},
      {"RIFF"s, nullptr},
      {"#EXTM3U\n"s, nullptr},
      {""s, nullptr},
  };
  for (const auto& [bytes, type] : cases) {
    std::optional<std::string> found = mpris::mediaTypeOfContents(bytes);
    if (type) {
      EXPECT_EQ(found, type) << type;
    } else {
      // The streamed message is built only when the expectation fails, and then found holds a
      // value, so dereferencing it is defined.
      EXPECT_FALSE(found) << *found;
    }
  }
}

// Each listed type except the Ogg alias must be named by some sample. The samples are the shortest
// prefixes, so a bare magic prefix is enough.
TEST(MediaTypes, EveryListedTypeIsOneTheContentsCanName) {
  for (const char* type : mpris::kMediaTypes) {
    // audio/x-vorbis+ogg is an Ogg file's more precise name, found as audio/ogg.
    if (std::string(type) == "audio/x-vorbis+ogg") continue;
    const std::pair<std::string, const char*> samples[] = {
        {"RIFF\x24\0\0\0WAVE"s, "audio/x-wav"},
        {"RIFF\x24\0\0\0AVI "s, "video/x-msvideo"},
        {"ID3"s, "audio/mpeg"},
        {"\xFF\xFD"s, "audio/x-mp2"},
        {"OggS"s, "audio/ogg"},
        {"fLaC"s, "audio/flac"}};
    bool named = false;
    for (const auto& [bytes, sample] : samples)
      named |= sample == std::string(type) && mpris::mediaTypeOfContents(bytes) == type;
    EXPECT_TRUE(named) << type << " is listed but nothing is found as it";
  }
}

// Files are made in a fresh mkdtemp folder. Contents decide, not names: text called .mp3 is
// refused. An empty file, a folder, a missing file, a FIFO and an overlong name are refused too.
TEST(MediaTypes, OnlyReadableRegularFilesOpen) {
  char pattern[] = "/tmp/orvane-types-XXXXXX";
  std::string folder = mkdtemp(pattern);
  auto write = [&folder](const std::string& name, const std::string& bytes) {
    std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
    return folder + "/" + name;
  };
  std::string wav = write("a.wav", "RIFF\x24\0\0\0WAVEfmt "s);
  std::string text = write("a.mp3", "not sound at all");
  std::string empty = write("b.wav", "");
  std::string locked = write("c.wav", "RIFF\x24\0\0\0WAVEfmt "s);
  // Mode 0 removes every permission bit.
  chmod(locked.c_str(), 0);
  mkfifo((folder + "/pipe.wav").c_str(), 0600);
  EXPECT_EQ(mpris::mediaTypeOfFile(wav), "audio/x-wav");
  for (const std::string& refused :
       {text, empty, folder, folder + "/missing.wav", folder + "/pipe.wav",
        folder + "/" + std::string(10000, 'x')}) {
    EXPECT_FALSE(mpris::mediaTypeOfFile(refused)) << refused.substr(0, 80);
  }
  // Root reads regardless of the mode bits, so the unreadable case is checked only for other
  // users.
  if (geteuid() != 0) {
    EXPECT_FALSE(mpris::mediaTypeOfFile(locked)) << "unreadable";
  }
  std::filesystem::remove_all(folder);
}

}  // namespace

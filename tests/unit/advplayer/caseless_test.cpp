// The one caseless comparison: ASCII letters fold, every other byte stays.
#include "advplayer/caseless.h"

#include <gtest/gtest.h>

namespace {

struct CaselessCase {
  const char* text;
  const char* other;
  bool equal, startsWith, endsWith;
};

const CaselessCase kCases[] = {
    {"FILE", "file", true, true, true},
    {"File:///a", "file:", false, true, false},
    {"Song.MP3", ".mp3", false, false, true},
    {"song.mp3", ".mp4", false, false, false},
    {"mp3", ".mp3", false, false, false},  // shorter than the suffix
    {"", "", true, true, true},
    {"\xC3\x89.MP3", "\xC3\xA9.mp3", false, false, false},  // É and é are not letters here
    {"\xC3\x89.MP3", ".mp3", false, false, true},
    {"[", "{", false, false, false},  // 'Z' + 1 and 'z' + 1 are no letters
    {"@", "`", false, false, false},  // 'A' - 1 and 'a' - 1
};

TEST(Caseless, FoldsOnlyAsciiLetters) {
  for (const CaselessCase& c : kCases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.other);
    EXPECT_EQ(caseless::equal(c.text, c.other), c.equal);
    EXPECT_EQ(caseless::startsWith(c.text, c.other), c.startsWith);
    EXPECT_EQ(caseless::endsWith(c.text, c.other), c.endsWith);
  }
}

}  // namespace

// File names to URIs and back: odd bytes survive both ways, and a URI that
// names no local file, or a path no playlist line can hold, is refused.
#include <gtest/gtest.h>

#include "advplayer/file_uri.h"

namespace {

// A path paired with the exact URI fileUriFor must produce, and that pathFromFileUri must turn
// back into the same path.
struct NameCase {
  const char* path;
  const char* uri;
};

// Covers a space, a literal percent sign, characters that mean something in a URI, high bytes,
// brackets and quotes. Escapes use upper-case hex, and '~', '-', '_' and '.' stay bare.
const NameCase kNames[] = {
    {"/music/plain.mp3", "file:///music/plain.mp3"},
    {"/music/a b.wav", "file:///music/a%20b.wav"},
    {"/music/100%.mp2", "file:///music/100%25.mp2"},
    {"/music/#1?&=+;.mp3", "file:///music/%231%3F%26%3D%2B%3B.mp3"},
    {"/music/\xc3\xbc\xe2\x82\xac.mp3", "file:///music/%C3%BC%E2%82%AC.mp3"},
    {"/music/\xff\xfe broken.wav", "file:///music/%FF%FE%20broken.wav"},
    {"/music/it's (live) [1].avi", "file:///music/it%27s%20%28live%29%20%5B1%5D.avi"},
    {"/music/~a-b_c.d", "file:///music/~a-b_c.d"},
};

TEST(FileUri, OddNamesBecomeUrisAndComeBackByteForByte) {
  for (const NameCase& c : kNames) {
    EXPECT_EQ(fileUriFor(c.path), c.uri) << c.path;
    UriPath back = pathFromFileUri(c.uri);
    EXPECT_EQ(back.problem, UriPath::None) << c.uri;
    EXPECT_EQ(back.path, c.path) << c.uri;
  }
}

TEST(FileUri, ARelativeNameIsTakenFromTheWorkingFolder) {
  std::string uri = fileUriFor("sub/a b.mp3");
  EXPECT_EQ(uri.rfind("file:///", 0), 0u) << uri;
  EXPECT_TRUE(uri.ends_with("/sub/a%20b.mp3")) << uri;
  EXPECT_EQ(uri.find("//sub"), std::string::npos) << uri;
}

struct UriCase {
  const char* uri;
  UriPath::Problem problem;
  // The expected path is empty whenever the URI is refused.
  const char* path;
};

// Accepted: scheme and "localhost" in any case, an empty host, and the one-slash form; escaped
// dots decode to "..". NotAFile: other schemes, bare names, an empty string, and a scheme that
// only begins with "file". Malformed: another host, a relative path, a cut or non-hex escape, an
// escaped NUL, LF or CR, and any query or fragment.
const UriCase kUris[] = {
    {"file:///a/b.mp3", UriPath::None, "/a/b.mp3"},
    {"FILE:///a/b.mp3", UriPath::None, "/a/b.mp3"},
    {"file://localhost/a/b.mp3", UriPath::None, "/a/b.mp3"},
    {"File://LocalHost/a/b.mp3", UriPath::None, "/a/b.mp3"},
    {"file:/a/b.mp3", UriPath::None, "/a/b.mp3"},
    {"file:///a/%2e%2E/b", UriPath::None, "/a/../b"},
    {"http://example.org/b.mp3", UriPath::NotAFile, ""},
    {"https://example.org/file:///b.mp3", UriPath::NotAFile, ""},
    {"/a/b.mp3", UriPath::NotAFile, ""},
    {"b.mp3", UriPath::NotAFile, ""},
    {"", UriPath::NotAFile, ""},
    {"filex:///a", UriPath::NotAFile, ""},
    {"file://otherhost/a/b.mp3", UriPath::Malformed, ""},
    {"file://localhostx/a", UriPath::Malformed, ""},
    {"file://", UriPath::Malformed, ""},
    {"file:relative.mp3", UriPath::Malformed, ""},
    {"file:///a/b%2", UriPath::Malformed, ""},
    {"file:///a/b%zz", UriPath::Malformed, ""},
    {"file:///a/b%00.mp3", UriPath::Malformed, ""},
    {"file:///a/b%0A/etc/passwd", UriPath::Malformed, ""},
    {"file:///a/b%0d.mp3", UriPath::Malformed, ""},
    {"file:///a/b.mp3?x=1", UriPath::Malformed, ""},
    {"file:///a/b.mp3#t=3", UriPath::Malformed, ""},
};

TEST(FileUri, OnlyLocalFileUrisNamingAPlaylistLineDecode) {
  for (const UriCase& c : kUris) {
    UriPath decoded = pathFromFileUri(c.uri);
    EXPECT_EQ(decoded.problem, c.problem) << c.uri;
    EXPECT_EQ(decoded.path, c.path) << c.uri;
  }
}

}  // namespace

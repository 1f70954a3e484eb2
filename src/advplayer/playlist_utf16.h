// Playlists written in UTF-16, as some players on other systems export
// them, are read as the UTF-8 text the rest of the reading expects.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Appends `code` in UTF-8; a code point that cannot stand in a file name
// (0, a lone surrogate, beyond Unicode) becomes U+FFFD.
void appendUtf8(std::string& text, uint32_t code);

// Whether `bytes` starts with a UTF-16 byte-order mark (FF FE or FE FF).
bool startsAsUtf16(std::string_view bytes);

struct DecodedText {
  std::string utf8;
  bool endedAtZero = false;  // a U+0000 ended the text, as a byte 0 ends an 8-bit one
};

// The text after the byte-order mark, in UTF-8. A final odd byte is dropped.
DecodedText utf8FromUtf16(std::string_view bytes);

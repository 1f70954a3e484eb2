/*
 * Reads playlist bytes that begin with a UTF-16 byte-order mark as UTF-8 text. startsAsUtf16
 * recognises either mark, and utf8FromUtf16 reads two-byte units in the mark's order. It joins
 * each surrogate pair into one code point and passes every code point to appendUtf8. A zero unit
 * ends the text, and DecodedText records that it did.
 */
#include "advplayer/playlist_utf16.h"

void appendUtf8(std::string& text, uint32_t code) {
  // Every code point that reaches the branches below is valid, so each one becomes 1 to 4 bytes of
  // well-formed UTF-8.
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
  auto put = [&](uint32_t bits) { text += static_cast<char>(bits); };
  if (code < 0x80) {
    put(code);
  } else if (code < 0x800) {
    put(0xC0 | (code >> 6));
    put(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    put(0xE0 | (code >> 12));
    put(0x80 | ((code >> 6) & 0x3F));
    put(0x80 | (code & 0x3F));
  } else {
    put(0xF0 | (code >> 18));
    put(0x80 | ((code >> 12) & 0x3F));
    put(0x80 | ((code >> 6) & 0x3F));
    put(0x80 | (code & 0x3F));
  }
}

bool startsAsUtf16(std::string_view bytes) {
  return bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF";
}

DecodedText utf8FromUtf16(std::string_view bytes) {
  // Any start other than FE FF, a missing mark included, is read as little-endian.
  const bool bigEndian = bytes.substr(0, 2) == "\xFE\xFF";
  DecodedText decoded;
  decoded.utf8.reserve(bytes.size());
  auto unitAt = [&](size_t i) -> uint32_t {
    auto first = static_cast<unsigned char>(bytes[i]);
    auto second = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? (first << 8 | second) : (second << 8 | first);
  };
  // Reading starts past the two mark bytes, and the condition keeps each read to a whole unit.
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    uint32_t unit = unitAt(i);
    if (unit == 0) {
      decoded.endedAtZero = true;
      break;
    }
    // A high half pairs only when a whole unit follows it. Otherwise it drops to the single-unit
    // path and becomes U+FFFD.
    if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
      uint32_t low = unitAt(i + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        appendUtf8(decoded.utf8, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    appendUtf8(decoded.utf8, unit);
  }
  return decoded;
}

#include "head/media_contents.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "advplayer/file_descriptor.h"
#include "head/media_files.h"

namespace media_files {
namespace {

using namespace std::string_view_literals;

bool startsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

bool at(std::string_view bytes, size_t offset, std::string_view word) {
  return bytes.size() >= offset + word.size() && bytes.substr(offset, word.size()) == word;
}

// A RIFF file of the given form ("WAVE", "AVI ").
bool riff(std::string_view bytes, std::string_view form) {
  return startsWith(bytes, "RIFF") && at(bytes, 8, form);
}

// An MPEG audio frame header: eleven set sync bits, then the layer in bits
// 1..2 (layer 0 with twelve sync bits is an ADTS frame of AAC).
const char* mpegAudio(std::string_view head) {
  if (head.size() < 2) return nullptr;
  auto first = static_cast<unsigned char>(head[0]);
  auto second = static_cast<unsigned char>(head[1]);
  if (first != 0xFF || (second & 0xE0) != 0xE0) return nullptr;
  if ((second & 0xF6) == 0xF0) return "audio/aac";
  switch (second & 0x06) {
    case 0x02:
      return "audio/mpeg";  // layer III
    case 0x04:
      return "audio/x-mp2";  // layer II
    default:
      return nullptr;  // layer I is not played here
  }
}

// The codec of an Ogg stream from its first page's first packet.
const char* ogg(std::string_view head) {
  if (!startsWith(head, "OggS") || head.size() < 27) return nullptr;
  size_t packet = 27 + static_cast<unsigned char>(head[26]);
  if (at(head, packet, "\x01vorbis")) return "audio/x-vorbis+ogg";
  if (at(head, packet, "OpusHead")) return "audio/x-opus+ogg";
  return nullptr;
}

// An ISO media file names its brand after "ftyp"; the audio ones are M4A and M4B.
const char* isoMedia(std::string_view head) {
  if (!at(head, 4, "ftyp")) return nullptr;
  return at(head, 8, "M4A ") || at(head, 8, "M4B ") ? "audio/mp4" : "video/mp4";
}

// An EBML header; its document type tells WebM from the rest of Matroska.
const char* matroska(std::string_view head) {
  if (!startsWith(head, "\x1A\x45\xDF\xA3")) return nullptr;
  return head.find("webm") != std::string_view::npos ? "video/webm" : "audio/x-matroska";
}

const char* typeOfHead(std::string_view head) {
  if (riff(head, "WAVE")) return "audio/x-wav";
  if (riff(head, "AVI ")) return "video/x-msvideo";
  if (startsWith(head, "FORM") && (at(head, 8, "AIFF") || at(head, 8, "AIFC")))
    return "audio/x-aiff";
  // An ID3 tag stands before MPEG audio, and at times before other kinds;
  // the player plays what follows it whatever it is.
  if (startsWith(head, "ID3")) return "audio/mpeg";
  if (startsWith(head, "fLaC")) return "audio/flac";
  if (startsWith(head, "wvpk")) return "audio/x-wavpack";
  if (startsWith(head, "\x30\x26\xB2\x75\x8E\x66\xCF\x11"sv)) return "audio/x-ms-wma";
  if (const char* type = ogg(head)) return type;
  if (const char* type = isoMedia(head)) return type;
  if (const char* type = matroska(head)) return type;
  return mpegAudio(head);
}

}  // namespace

std::optional<std::string> mediaTypeOfContents(std::string_view head) {
  const char* type = typeOfHead(head);
  if (type == nullptr || !isListedType(type)) return std::nullopt;
  return std::string(type);
}

std::optional<std::string> mediaTypeOfFile(const std::string& path) {
  FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat info;
  if (!file.valid() || fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  std::array<char, kContentHeadBytes> head{};
  ssize_t n = pread(file.get(), head.data(), head.size(), 0);
  if (n <= 0) return std::nullopt;
  return mediaTypeOfContents(std::string_view(head.data(), static_cast<size_t>(n)));
}

}  // namespace media_files

/*
 * Works out a media type from a file's first bytes. mediaTypeOfFile accepts only a regular file,
 * reads at most kHeadBytes from offset 0 and passes them to mediaTypeOfContents. That function
 * tests the signatures in a fixed order and sends any match through known, so a type missing from
 * kMediaTypes gives nullopt.
 */
#include "mpris/media_types.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "advplayer/file_descriptor.h"
#include "mpris/media_type_list.h"

namespace mpris {
namespace {

constexpr size_t kHeadBytes = 12;  // enough for every signature below

bool startsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

// A RIFF file of the given form ("WAVE", "AVI ").
bool riff(std::string_view bytes, std::string_view form) {
  // The size check must come before substr(8, 4): on a head shorter than 8 bytes, substr would
  // throw std::out_of_range.
  return startsWith(bytes, "RIFF") && bytes.size() >= 12 && bytes.substr(8, 4) == form;
}

// An MPEG audio frame header: eleven set sync bits, then the layer in bits 1..2.
std::optional<std::string> mpegAudio(std::string_view head) {
  if (head.size() < 2) return std::nullopt;
  auto first = static_cast<unsigned char>(head[0]);
  auto second = static_cast<unsigned char>(head[1]);
  if (first != 0xFF || (second & 0xE0) != 0xE0) return std::nullopt;
  // Example: FF FB passes the sync test (FB & E0 = E0), and FB & 06 = 02, so it is layer III and
  // gives "audio/mpeg".
  switch (second & 0x06) {
    case 0x02:
      return "audio/mpeg";  // layer III
    case 0x04:
      return "audio/x-mp2";  // layer II
    default:
      return std::nullopt;
  }
}

std::optional<std::string> known(std::string type) {
  bool listed = std::any_of(std::begin(kMediaTypes), std::end(kMediaTypes),
                            [&type](const char* t) { return type == t; });
  // The same test guards every match, so a signature whose type was dropped from the list reports
  // nothing.
  return listed ? std::optional<std::string>(std::move(type)) : std::nullopt;
}

}  // namespace

std::optional<std::string> mediaTypeOfContents(std::string_view head) {
  if (riff(head, "WAVE")) return known("audio/x-wav");
  if (riff(head, "AVI ")) return known("video/x-msvideo");
  if (startsWith(head, "ID3")) return known("audio/mpeg");
  if (startsWith(head, "OggS")) return known("audio/ogg");
  if (startsWith(head, "fLaC")) return known("audio/flac");
  if (auto mpeg = mpegAudio(head)) return known(*mpeg);
  return std::nullopt;
}

std::optional<std::string> mediaTypeOfFile(const std::string& path) {
  // With O_NONBLOCK, opening a FIFO does not wait for a writer; S_ISREG then refuses it along with
  // directories and devices.
  FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat info;
  if (!file.valid() || fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  std::array<char, kHeadBytes> head{};
  ssize_t n = pread(file.get(), head.data(), head.size(), 0);
  // Zero (an empty file) and -1 (a read error) both give nullopt; a short read passes on only the
  // bytes it got.
  if (n <= 0) return std::nullopt;
  return mediaTypeOfContents(std::string_view(head.data(), static_cast<size_t>(n)));
}

}  // namespace mpris

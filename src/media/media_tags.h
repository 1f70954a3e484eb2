// What a media file says about itself: the tags of the open entry, as the
// device read them while it opened and played the file. Every text is valid
// UTF-8 of bounded length, whatever the file held.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace media {

struct MediaTags {
  std::string title;
  std::vector<std::string> artists;
  std::string album;
  std::vector<std::string> albumArtists;
  int32_t trackNumber = 0;  // 0: not told
  int32_t discNumber = 0;
  std::string date;  // ISO 8601: "2024", "2024-05-17", or a date and time
  std::vector<std::string> genres;
  std::string coverFile;  // a picture file (JPEG, PNG, GIF, WebP), or ""

  bool operator==(const MediaTags&) const = default;
};

}  // namespace media

// The tags GStreamer's sinks report while a file opens and plays, in the
// program's terms. Every text is made valid UTF-8 and cut to a bounded
// length; a picture is written out only when its first bytes are those of
// a picture and it is not huge. Runs on the streaming thread that posted
// the tags, so neither a long text nor a large picture holds the window.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "media/media_tags.h"

typedef struct _GstTagList GstTagList;

namespace media {

// Longest text kept of one tag, in bytes; a longer one is cut at a character.
inline constexpr size_t kTagTextBytes = 1024;
// At most this many artists or genres.
inline constexpr size_t kTagValues = 16;
// Larger embedded pictures are left out (no desktop shows one that large).
inline constexpr size_t kCoverBytes = 16 * 1024 * 1024;

// Valid UTF-8 of at most `limit` bytes: invalid bytes become U+FFFD, and a
// longer text is cut before the character that would cross the limit.
std::string boundedUtf8(std::string_view bytes, size_t limit = kTagTextBytes);

// The picture file's extension for these first bytes ("jpg", "png", "gif",
// "webp"), or "" when they are not a picture's.
std::string_view pictureExtension(std::string_view head);

// Reads what a tag list tells into `tags`: a tag it holds replaces the one
// there, one it lacks leaves it. The embedded picture goes into a file
// under `coverFolder` named for its contents (one picture, one file);
// `tags.coverFile` names it (no folder: the picture is left out).
void readTags(const GstTagList* list, const std::string& coverFolder, MediaTags& tags);

// The album's picture in the folder of a file: the first of cover.jpg,
// folder.jpg (either with a capital) and their PNG forms that is a readable
// picture; "" when there is none.
std::string pictureBeside(const std::string& fileName);

// Where the player keeps the pictures it writes: $XDG_CACHE_HOME/orvane,
// else ~/.cache/orvane. Empty when neither is known.
std::string coverFolder();

}  // namespace media

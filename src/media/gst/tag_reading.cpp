/*
 * Reads a GStreamer tag list into MediaTags and finds album pictures on disk. Every text tag goes
 * through boundedUtf8, which walks the bytes one character at a time using characterLength.
 * readTags overwrites a field only when the list yields a usable value, so tags that arrive in
 * several lists build up over time. An embedded picture is written out only if pictureExtension
 * recognises its first bytes, and writeCover gives it a name derived from its contents.
 * pictureBeside and coverFolder do not look at any tag list: they check the file system and the
 * environment.
 */
#include "media/gst/tag_reading.h"

#include <fcntl.h>
#include <gst/gst.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace media {
namespace {

using namespace std::string_view_literals;

// The byte length of the valid UTF-8 character at the front, or 0.
size_t characterLength(std::string_view bytes) {
  // At most four bytes are offered, the longest a UTF-8 character can be, so a long text is never
  // scanned past its first character here.
  auto probe = static_cast<gssize>(std::min<size_t>(bytes.size(), 4));
  gunichar c = g_utf8_get_char_validated(bytes.data(), probe);
  // -1 marks an invalid sequence and -2 a truncated one; a NUL is also counted as invalid, so it
  // is replaced rather than kept inside the text.
  if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2) || c == 0) return 0;
  return g_utf8_skip[static_cast<unsigned char>(bytes[0])];
}

// Keeps at most `most` values; a value that becomes empty after boundedUtf8 is skipped and does
// not count toward the limit.
std::vector<std::string> texts(const GstTagList* list, const char* tag, size_t most) {
  std::vector<std::string> values;
  guint size = gst_tag_list_get_tag_size(list, tag);
  for (guint i = 0; i < size && values.size() < most; ++i) {
    const gchar* value = nullptr;
    if (!gst_tag_list_peek_string_index(list, tag, i, &value) || value == nullptr) continue;
    std::string text = boundedUtf8(value);
    if (!text.empty()) values.push_back(std::move(text));
  }
  return values;
}

void replaceText(const GstTagList* list, const char* tag, std::string& field) {
  std::vector<std::string> values = texts(list, tag, 1);
  if (!values.empty()) field = std::move(values.front());
}

void replaceTexts(const GstTagList* list, const char* tag, std::vector<std::string>& field) {
  std::vector<std::string> values = texts(list, tag, kTagValues);
  if (!values.empty()) field = std::move(values);
}

// Only 1 to 99999 is taken, so a zero or absurd number leaves the field at its earlier value (0
// means not told).
void replaceNumber(const GstTagList* list, const char* tag, int32_t& field) {
  guint value = 0;
  if (gst_tag_list_get_uint(list, tag, &value) && value > 0 && value < 100000)
    field = static_cast<int32_t>(value);
}

// A date-time tag wins over a plain date; once it is present, the plain date is not consulted even
// if its ISO string could not be made.
void replaceDate(const GstTagList* list, std::string& field) {
  GstDateTime* when = nullptr;
  if (gst_tag_list_get_date_time(list, GST_TAG_DATE_TIME, &when) && when != nullptr) {
    gchar* text = gst_date_time_to_iso8601_string(when);
    if (text != nullptr) field = boundedUtf8(text, 64);
    g_free(text);
    gst_date_time_unref(when);
    return;
  }
  GDate* date = nullptr;
  if (gst_tag_list_get_date(list, GST_TAG_DATE, &date) && date != nullptr) {
    // An invalid GDate leaves the field as it was but is still freed.
    if (g_date_valid(date)) {
      char text[16];
      g_date_strftime(text, sizeof text, "%Y-%m-%d", date);
      field = text;
    }
    g_date_free(date);
  }
}

// Writes the bytes to a file named for them, unless it is there already.
std::string writeCover(const std::string& folder, std::string_view bytes,
                       std::string_view extension) {
  if (folder.empty() || g_mkdir_with_parents(folder.c_str(), 0700) != 0) return {};
  // The name is built from the process id and a hash of the bytes, so the same picture in one run
  // always maps to the same path.
  size_t hash = std::hash<std::string_view>{}(bytes);
  std::string path = folder + "/cover-" + std::to_string(getpid()) + "-" + std::to_string(hash) +
                     "." + std::string(extension);
  struct stat info;
  // A file already there with the same size is taken as this picture and is not written again.
  if (stat(path.c_str(), &info) == 0 && static_cast<size_t>(info.st_size) == bytes.size())
    return path;
  // Written beside and renamed into place, so a reader never sees half a picture.
  std::string part = path + ".part";
  int fd = open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return {};
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    // A failed or zero-length write stops the loop; the size check below then discards the part
    // file.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  bool whole = close(fd) == 0 && done == bytes.size();
  if (!whole || rename(part.c_str(), path.c_str()) != 0) {
    unlink(part.c_str());
    return {};
  }
  return path;
}

void replaceCover(const GstTagList* list, const std::string& folder, std::string& field) {
  // The main image is tried before the preview, index 0 of each; the first one written wins, and
  // if neither is written the field keeps its earlier value.
  for (const char* tag : {GST_TAG_IMAGE, GST_TAG_PREVIEW_IMAGE}) {
    GstSample* sample = nullptr;
    if (!gst_tag_list_get_sample_index(list, tag, 0, &sample) || sample == nullptr) continue;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    std::string path;
    // The size is checked before mapping, so a buffer over kCoverBytes is never mapped.
    if (buffer != nullptr && gst_buffer_get_size(buffer) <= kCoverBytes &&
        gst_buffer_map(buffer, &map, GST_MAP_READ)) {
      std::string_view bytes(reinterpret_cast<const char*>(map.data), map.size);
      std::string_view extension = pictureExtension(bytes);
      if (!extension.empty()) path = writeCover(folder, bytes, extension);
      gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    if (!path.empty()) {
      field = path;
      return;
    }
  }
}

}  // namespace

std::string boundedUtf8(std::string_view bytes, size_t limit) {
  std::string out;
  while (!bytes.empty()) {
    size_t length = characterLength(bytes);
    // An invalid byte is replaced by the three-byte replacement piece and skipped on its own, so
    // the next byte is tried as a fresh character.
    std::string_view piece = length > 0 ? bytes.substr(0, length) : "\xEF\xBF\xBD"sv;
    // The cut falls before a whole character: with the 1024 limit, 1023 ASCII bytes followed by a
    // 3-byte character give 1023 bytes.
    if (out.size() + piece.size() > limit) break;
    out += piece;
    bytes.remove_prefix(length > 0 ? length : 1);
  }
  return out;
}

std::string_view pictureExtension(std::string_view head) {
  if (head.substr(0, 3) == "\xFF\xD8\xFF"sv) return "jpg";
  if (head.substr(0, 8) == "\x89PNG\r\n\x1A\n"sv) return "png";
  if (head.substr(0, 4) == "GIF8"sv) return "gif";
  // The WebP check needs at least 12 bytes, which is why pictureBeside reads 12.
  if (head.substr(0, 4) == "RIFF"sv && head.size() >= 12 && head.substr(8, 4) == "WEBP"sv)
    return "webp";
  return {};
}

void readTags(const GstTagList* list, const std::string& folder, MediaTags& tags) {
  replaceText(list, GST_TAG_TITLE, tags.title);
  replaceTexts(list, GST_TAG_ARTIST, tags.artists);
  replaceText(list, GST_TAG_ALBUM, tags.album);
  replaceTexts(list, GST_TAG_ALBUM_ARTIST, tags.albumArtists);
  replaceNumber(list, GST_TAG_TRACK_NUMBER, tags.trackNumber);
  replaceNumber(list, GST_TAG_ALBUM_VOLUME_NUMBER, tags.discNumber);
  replaceDate(list, tags.date);
  replaceTexts(list, GST_TAG_GENRE, tags.genres);
  replaceCover(list, folder, tags.coverFile);
}

// A name with no slash is looked up in the current folder.
std::string pictureBeside(const std::string& fileName) {
  size_t slash = fileName.rfind('/');
  std::string folder = slash == std::string::npos ? "." : fileName.substr(0, slash);
  for (const char* name :
       {"cover.jpg", "folder.jpg", "Cover.jpg", "Folder.jpg", "cover.png", "folder.png"}) {
    std::string path = folder + "/" + name;
    // O_NONBLOCK keeps the open from hanging on a FIFO or device under one of these names; the
    // S_ISREG check below then rejects those.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat info;
    char head[12] = {};
    ssize_t n =
        fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? pread(fd, head, sizeof head, 0) : 0;
    close(fd);
    if (n > 0 && !pictureExtension(std::string_view(head, static_cast<size_t>(n))).empty())
      return path;
  }
  return {};
}

std::string coverFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  // Only absolute paths are accepted; a relative value falls through to HOME.
  if (cache != nullptr && cache[0] == '/') return std::string(cache) + "/orvane";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.cache/orvane";
  return {};
}

}  // namespace media

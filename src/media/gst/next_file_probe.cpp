/*
 * Tries a file on a detached thread with GStreamer's discoverer, within a time bound, and hands
 * the result to the deliver function under the shared lock. Each thread holds its own shared_ptr
 * to the shared state, so that state outlives the probe. The destructor empties deliver, so a try
 * that ends later delivers nothing, then waits up to the bound for running tries. A try succeeds
 * only for a regular file with sound and no picture whose identity is the same before and after
 * the discovery.
 */
#include "media/gst/next_file_probe.h"

#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

#include <optional>
#include <thread>
#include <utility>

#include "media/gst/tag_reading.h"

namespace media {

namespace {

std::string uriOf(const std::string& fileName) {
  gchar* uri = gst_filename_to_uri(fileName.c_str(), nullptr);
  // An empty uri is what tryFile returns as nothing to prepare.
  if (uri == nullptr) return "";
  std::string result = uri;
  g_free(uri);
  return result;
}

// The length in nanoseconds (-1: unknown) of a file of sound alone that
// prerolls, and its tags; nothing for any other.
std::optional<int64_t> discoveredSoundLength(const std::string& uri,
                                             std::chrono::milliseconds bound, MediaTags& tags) {
  GstDiscoverer* discoverer =
      gst_discoverer_new(static_cast<GstClockTime>(bound.count()) * GST_MSECOND, nullptr);
  if (discoverer == nullptr) return std::nullopt;
  GstDiscovererInfo* info = gst_discoverer_discover_uri(discoverer, uri.c_str(), nullptr);
  std::optional<int64_t> length;
  if (info != nullptr && gst_discoverer_info_get_result(info) == GST_DISCOVERER_OK) {
    GList* sound = gst_discoverer_info_get_audio_streams(info);
    GList* pictures = gst_discoverer_info_get_video_streams(info);
    GstClockTime duration = gst_discoverer_info_get_duration(info);
    // A file with both sound and picture gets no length, so tryFile returns nothing for it.
    if (sound != nullptr && pictures == nullptr)
      length = GST_CLOCK_TIME_IS_VALID(duration) ? static_cast<int64_t>(duration) : -1;
    if (const GstTagList* found = gst_discoverer_info_get_tags(info)) readTags(found, "", tags);
    gst_discoverer_stream_info_list_free(sound);
    gst_discoverer_stream_info_list_free(pictures);
  }
  if (info != nullptr) g_object_unref(info);
  g_object_unref(discoverer);
  return length;
}

// The file is looked at before and after the try: one that changed meanwhile
// is not the one that was tried.
PreparedFile tryFile(const std::string& fileName, std::chrono::milliseconds bound) {
  // An embedded NUL would cut the name short in every c_str call, so such a name is refused.
  if (fileName.find('\0') != std::string::npos) return {};
  FileLook before = lookAtFileHere(fileName);
  if (before.found != FileLook::Found::Regular) return {};
  std::string uri = uriOf(fileName);
  if (uri.empty()) return {};
  MediaTags tags;
  std::optional<int64_t> length = discoveredSoundLength(uri, bound, tags);
  if (!length) return {};
  FileLook after = lookAtFileHere(fileName);
  if (after.found != FileLook::Found::Regular || !(after.identity == before.identity)) return {};
  return {fileName, uri, before.identity, *length, std::move(tags)};
}

}  // namespace

NextFileProbe::NextFileProbe(Deliver deliver, std::chrono::milliseconds bound)
    : shared_(std::make_shared<Shared>()), bound_(bound) {
  shared_->deliver = std::move(deliver);
}

NextFileProbe::~NextFileProbe() {
  std::unique_lock lock(shared_->mutex);
  shared_->deliver = nullptr;
  // Deliver is emptied under the lock first, so a try that ends after the wait times out finds
  // nothing to call.
  shared_->ended.wait_for(lock, bound_, [this] { return shared_->running == 0; });
}

void NextFileProbe::start(uint64_t ticket, std::string fileName) {
  {
    std::lock_guard lock(shared_->mutex);
    ++shared_->running;
  }
  // The capture copies shared_, so the state lives until the last thread unlocks it.
  std::thread([shared = shared_, bound = bound_, ticket, fileName = std::move(fileName)] {
    PreparedFile tried = tryFile(fileName, bound);
    std::lock_guard lock(shared->mutex);
    if (shared->deliver) shared->deliver(ticket, std::move(tried));
    --shared->running;
    shared->ended.notify_all();
  }).detach();
}

}  // namespace media

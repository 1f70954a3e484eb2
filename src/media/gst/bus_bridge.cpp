#include "media/gst/bus_bridge.h"

#include <gst/gst.h>
#include <gst/pbutils/missing-plugins.h>
#include <unistd.h>

#include <cstring>
#include <thread>
#include <utility>

#include "media/gst/tag_reading.h"

namespace media {

namespace {

// Messages stay on the bus once read here, and the user-interface thread
// discards them: dropping them in the sync handler instead keeps every
// element of every file opened alive (GStreamer 1.22).
GstBusSyncReply syncHandler(GstBus*, GstMessage* message, gpointer bridge) {
  static_cast<BusBridge*>(bridge)->take(message);
  return GST_BUS_PASS;
}

bool undecodablePicture(GstMessage* message) {
  if (!gst_is_missing_plugin_message(message)) return false;
  gchar* detail = gst_missing_plugin_message_get_installer_detail(message);
  const bool picture = detail != nullptr && std::strstr(detail, "|decoder-video/") != nullptr;
  g_free(detail);
  return picture;
}

std::string errorText(GstMessage* message) {
  GError* error = nullptr;
  gchar* debug = nullptr;
  gst_message_parse_error(message, &error, &debug);
  std::string text = error != nullptr ? error->message : "unknown error";
  g_clear_error(&error);
  g_free(debug);
  return text;
}

}  // namespace

BusBridge::BusBridge(GstElement* pipeline, PostFunction post, Handler handler)
    : bus_(gst_element_get_bus(pipeline)),
      pipeline_(pipeline),
      post_(std::move(post)),
      handler_(std::move(handler)),
      coverFolder_(coverFolder()) {
  gst_bus_set_sync_handler(bus_, syncHandler, this, nullptr);
}

BusBridge::~BusBridge() {
  gst_bus_set_sync_handler(bus_, nullptr, nullptr, nullptr);
  popAll();
  forgetTags();
  gst_object_unref(bus_);
}

void BusBridge::discardRead() {
  if (unread_.exchange(false, std::memory_order_relaxed)) popAll();
}

void BusBridge::popAll() {
  while (GstMessage* message = gst_bus_pop(bus_)) gst_message_unref(message);
}

void BusBridge::take(GstMessage* message) {
  unread_.store(true, std::memory_order_relaxed);
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS: {
      uint64_t epoch = file([this] { atEnd_ = true; });
      // The sink says the last sample has played by a clock that a sound
      // server's stream interpolates, a few milliseconds ahead now and then:
      // the stream keeps what it still holds only while it plays on.
      std::this_thread::sleep_for(kLastSoundMargin);
      post(BusEvent::RanOut, epoch);
      break;
    }
    case GST_MESSAGE_ERROR: {
      std::string text = errorText(message);
      post(BusEvent::Failed, file([&] {
             if (!failed_) error_ = std::move(text);
             failed_ = true;
           }));
      break;
    }
    case GST_MESSAGE_ASYNC_DONE:
      // Only the pipeline's own message means that all of it has prerolled.
      if (GST_MESSAGE_SRC(message) == GST_OBJECT_CAST(pipeline_))
        file([this] { prerolled_ = true; });
      break;
    case GST_MESSAGE_DURATION_CHANGED:
      file([this] { durationChanged_ = true; });
      break;
    case GST_MESSAGE_TAG:
      takeTags(message);
      break;
    case GST_MESSAGE_ELEMENT:
      // A picture that no decoder can read would leave the sound playing
      // under a window that never shows: the open fails instead.
      if (undecodablePicture(message)) {
        file([this] {
          if (!failed_) error_ = "no decoder for the picture";
          failed_ = true;
        });
      }
      break;
    case GST_MESSAGE_CLOCK_LOST:
      post(BusEvent::ClockLost, file([] {}));
      break;
    default:
      break;
  }
}

// Read without the lock: a large picture takes a while to write. A reset
// meanwhile starts the next file's tags, which these are not.
void BusBridge::takeTags(GstMessage* message) {
  GstObject* source = GST_MESSAGE_SRC(message);
  if (source == nullptr || !GST_IS_ELEMENT(source) ||
      !GST_OBJECT_FLAG_IS_SET(source, GST_ELEMENT_FLAG_SINK))
    return;
  GstTagList* list = nullptr;
  gst_message_parse_tag(message, &list);
  if (list == nullptr) return;
  MediaTags tags;
  uint64_t generation = 0;
  {
    std::lock_guard lock(mutex_);
    tags = tags_;
    generation = tagGeneration_;
  }
  const std::string before = tags.coverFile;
  readTags(list, coverFolder_, tags);
  gst_tag_list_unref(list);
  bool changed = false;
  std::string unused;  // a picture that no tags name now
  uint64_t epoch = 0;
  {
    std::lock_guard lock(mutex_);
    epoch = epoch_;
    if (tagGeneration_ == generation && !(tags == tags_)) {
      if (before != tags.coverFile) unused = before;
      tags_ = std::move(tags);
      changed = true;
    } else if (tags.coverFile != before && tags.coverFile != tags_.coverFile) {
      unused = tags.coverFile;
    }
  }
  if (!unused.empty()) unlink(unused.c_str());
  if (changed) post(BusEvent::Tags, epoch);
}

MediaTags BusBridge::tags() const {
  std::lock_guard lock(mutex_);
  return tags_;
}

void BusBridge::seedTags(MediaTags tags) {
  tags.coverFile.clear();  // only pictures written here are removed here
  std::lock_guard lock(mutex_);
  tags_ = std::move(tags);
}

// A picture the player wrote is removed once no tags name it.
void BusBridge::forgetTags() {
  std::string cover;
  {
    std::lock_guard lock(mutex_);
    cover = std::exchange(tags_, MediaTags{}).coverFile;
    ++tagGeneration_;
  }
  if (!cover.empty()) unlink(cover.c_str());
}

uint64_t BusBridge::file(const std::function<void()>& change) {
  uint64_t epoch = 0;
  {
    std::lock_guard lock(mutex_);
    change();
    epoch = epoch_;
  }
  changed_.notify_all();
  return epoch;
}

void BusBridge::announce(BusEvent event) {
  post(event, file([] {}));
}

void BusBridge::post(BusEvent event, uint64_t epoch) {
  post_([handler = handler_, event, epoch] { handler(event, epoch); });
}

void BusBridge::reset() {
  popAll();
  forgetTags();
  std::lock_guard lock(mutex_);
  ++epoch_;
  prerolled_ = atEnd_ = failed_ = durationChanged_ = false;
  error_.clear();
}

bool BusBridge::advance(bool flushed) {
  popAll();
  std::lock_guard lock(mutex_);
  ++epoch_;
  if (flushed) atEnd_ = false;
  return atEnd_;
}

uint64_t BusBridge::epoch() const {
  std::lock_guard lock(mutex_);
  return epoch_;
}

void BusBridge::arm() {
  std::lock_guard lock(mutex_);
  prerolled_ = false;
}

BusBridge::Settled BusBridge::waitSettled(std::chrono::milliseconds bound) {
  std::unique_lock lock(mutex_);
  bool settled = changed_.wait_for(lock, bound, [this] { return prerolled_ || failed_; });
  if (failed_) return Settled::Failed;
  return settled ? Settled::Done : Settled::TimedOut;
}

bool BusBridge::atEnd() const {
  std::lock_guard lock(mutex_);
  return atEnd_;
}

bool BusBridge::failed() const {
  std::lock_guard lock(mutex_);
  return failed_;
}

std::string BusBridge::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

bool BusBridge::takeDurationChanged() {
  std::lock_guard lock(mutex_);
  return std::exchange(durationChanged_, false);
}

}  // namespace media

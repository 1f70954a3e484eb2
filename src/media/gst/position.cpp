// Position and length queries, and the device's answers built on them.
//
// An entry that ran out (or was sought to its end) reads exactly its length,
// and the length stays as it was then, so the two are equal for as long as
// the engine looks.
#include "media/gst/position.h"

#include <gst/base/gstbaseparse.h>
#include <gst/gst.h>

#include <algorithm>
#include <limits>

#include "media/gst/bus_bridge.h"
#include "media/gst/gst_media_device.h"
#include "media/gst/outputs.h"
#include "media/gst/pipeline.h"

namespace media {

namespace {

int32_t toMs(gint64 ns) {
  gint64 ms = ns / GST_MSECOND;
  if (ms > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return ms < 0 ? 0 : static_cast<int32_t>(ms);
}

GstElement* findParser(GstElement* pipeline) {
  GstElement* parser = nullptr;
  GstIterator* elements = gst_bin_iterate_recurse(GST_BIN(pipeline));
  GValue item = G_VALUE_INIT;
  while (parser == nullptr && gst_iterator_next(elements, &item) == GST_ITERATOR_OK) {
    auto* element = GST_ELEMENT(g_value_get_object(&item));
    if (GST_IS_BASE_PARSE(element)) parser = GST_ELEMENT(gst_object_ref(element));
    g_value_reset(&item);
  }
  g_value_unset(&item);
  gst_iterator_free(elements);
  return parser;
}

// A parser that has not seen enough of a stream to know its duration (an MP3
// without a header that gives it) still converts the file's size at the bit
// rate of the frames it has seen. It posts the real duration later.
std::optional<int32_t> estimateLengthMs(GstElement* pipeline) {
  GstElement* parser = findParser(pipeline);
  if (parser == nullptr) return std::nullopt;
  GstPad* input = gst_element_get_static_pad(parser, "sink");
  gint64 bytes = 0, ns = 0;
  bool known = input != nullptr && gst_pad_peer_query_duration(input, GST_FORMAT_BYTES, &bytes) &&
               gst_element_query_convert(parser, GST_FORMAT_BYTES, bytes, GST_FORMAT_TIME, &ns);
  if (input != nullptr) gst_object_unref(input);
  gst_object_unref(parser);
  if (!known || ns < 0) return std::nullopt;
  return toMs(ns);
}

}  // namespace

PositionSource::PositionSource(GstElement* playbin)
    : playbin_(playbin), query_(gst_query_new_position(GST_FORMAT_TIME)) {}

PositionSource::~PositionSource() {
  forget();
  gst_query_unref(query_);
}

void PositionSource::follow() {
  forget();
  restart();
  gint audio = 0, video = 0;
  g_object_get(playbin_, "n-audio", &audio, "n-video", &video, nullptr);
  if (audio > 0 && video == 0) sink_ = soundSinkOf(playbin_);
}

void PositionSource::forget() {
  if (sink_ != nullptr) gst_object_unref(sink_);
  sink_ = nullptr;
}

std::optional<int32_t> PositionSource::ms() {
  if (!gst_query_is_writable(query_)) {  // someone kept it: start a new one
    gst_query_unref(query_);
    query_ = gst_query_new_position(GST_FORMAT_TIME);
  }
  gint64 ns = -1;
  // The sink may not answer yet (no clock before it plays): then the playbin.
  bool answered =
      (sink_ != nullptr && gst_element_query(sink_, query_)) || gst_element_query(playbin_, query_);
  if (answered) gst_query_parse_position(query_, nullptr, &ns);
  if (!answered || ns < 0) return std::nullopt;
  return toMs(ns);
}

std::optional<int32_t> PositionSource::whilePlaying() {
  auto now = std::chrono::steady_clock::now();
  int32_t position = 0;
  if (reading_ && now - reading_->at < kReadingLife) {
    auto age = std::chrono::duration_cast<std::chrono::milliseconds>(now - reading_->at);
    position = reading_->ms + static_cast<int32_t>(age.count());
  } else if (auto read = ms()) {
    if (now - restarted_ >= kStartingUp) reading_ = Reading{*read, now};
    position = *read;
  } else {
    return std::nullopt;
  }
  given_ = std::max(given_, position);
  return given_;
}

void PositionSource::restart() {
  reading_.reset();
  restarted_ = std::chrono::steady_clock::now();
  given_ = 0;
}

std::optional<int32_t> queryLengthMs(GstElement* pipeline) {
  gint64 ns = 0;
  if (!gst_element_query_duration(pipeline, GST_FORMAT_TIME, &ns) || ns < 0)
    return estimateLengthMs(pipeline);
  return toMs(ns);
}

int32_t GstMediaDevice::DevicePosition() {
  if (!file_.open()) return 0;
  // While a long entry plays, its tags and quality reports gather on the bus
  // between commands; the timer asks for the position often enough to clear them.
  pipe_->bus().discardRead();
  if (atEnd()) return file_.length;
  if (!file_.broken) {
    auto position =
        file_.mode == ModePlaying ? pipe_->position().whilePlaying() : pipe_->position().ms();
    if (position) file_.lastPosition = *position;
  }
  return belowLength(file_.lastPosition, file_.length);
}

int32_t GstMediaDevice::DeviceLength() {
  requireOpen();
  // A parser may refine its estimate while it plays (variable bit rates).
  if (!atEnd() && !file_.broken && pipe_->bus().takeDurationChanged())
    file_.length = queryLengthMs(pipe_->playbin()).value_or(file_.length);
  return file_.length;
}

Mode GstMediaDevice::DeviceMode() {
  if (!file_.open()) return ModeNotReady;
  if (pipe_->bus().atEnd()) return ModeStopped;  // before the work posted for it has run
  return file_.mode;
}

}  // namespace media

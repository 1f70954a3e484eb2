// Position and length queries, and the device's answers built on them.
//
// An entry that ran out (or was sought to its end) reads exactly its length,
// and the length stays as it was then, so the two are equal for as long as
// the engine looks.
#include "media/gst/position.h"

#include <gst/gst.h>

#include <limits>

#include "media/gst/bus_bridge.h"
#include "media/gst/gst_media_device.h"

namespace media {

namespace {

int32_t toMs(gint64 ns) {
  gint64 ms = ns / GST_MSECOND;
  if (ms > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return ms < 0 ? 0 : static_cast<int32_t>(ms);
}

}  // namespace

std::optional<int32_t> queryPositionMs(GstElement* pipeline) {
  gint64 ns = 0;
  if (!gst_element_query_position(pipeline, GST_FORMAT_TIME, &ns) || ns < 0) return std::nullopt;
  return toMs(ns);
}

std::optional<int32_t> queryLengthMs(GstElement* pipeline) {
  gint64 ns = 0;
  if (!gst_element_query_duration(pipeline, GST_FORMAT_TIME, &ns) || ns < 0) return std::nullopt;
  return toMs(ns);
}

int32_t GstMediaDevice::DevicePosition() {
  if (!open_) return 0;
  if (atEnd()) return length_;
  if (!broken_) {
    if (auto position = queryPositionMs(playbin_)) last_position_ = *position;
  }
  return belowLength(last_position_, length_);
}

int32_t GstMediaDevice::DeviceLength() {
  requireOpen();
  // A parser may refine its estimate while it plays (variable bit rates).
  if (!atEnd() && !broken_ && bus_->takeDurationChanged())
    length_ = queryLengthMs(playbin_).value_or(length_);
  return length_;
}

Mode GstMediaDevice::DeviceMode() {
  if (!open_) return ModeNotReady;
  if (bus_->atEnd()) return ModeStopped;  // before the work posted for it has run
  return mode_;
}

}  // namespace media

#include "media/gst/position.h"

#include <gst/gst.h>

#include <limits>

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

}  // namespace media

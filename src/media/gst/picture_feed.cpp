/*
 * Makes the video sink bin whose fakesink hands each buffer, at preroll and at its clock time, to
 * handOff, which maps it and passes the pixels to deliver. Each signal connection owns its own
 * heap shared_ptr to the feed, deleted by dropFeed when the connection is freed, so the feed lives
 * as long as the sink may call it. deliver, disconnect and show share one mutex, so no frame
 * reaches the output once disconnect has returned.
 */
#include "media/gst/picture_feed.h"

#include <gst/gst.h>
#include <gst/video/video.h>

#include "media/media_device.h"

namespace media {

namespace {

// Only core elements: the playbin's own conversion, made for a file with a
// picture alone, turns the decoder's pictures into these, so a start and a
// sound file load no video plugin.
constexpr char kSinkChain[] =
    "capsfilter caps=video/x-raw,format=BGRx,pixel-aspect-ratio=1/1 ! "
    "fakesink name=picture sync=true signal-handoffs=true";

void handOff(GstElement*, GstBuffer* buffer, GstPad* pad, gpointer data) {
  GstCaps* caps = gst_pad_get_current_caps(pad);
  // With no caps on the pad yet the frame's layout is unknown, so it is skipped.
  if (caps == nullptr) return;
  GstVideoInfo info;
  const bool known = gst_video_info_from_caps(&info, caps);
  gst_caps_unref(caps);
  GstMapInfo map;
  if (!known || !gst_buffer_map(buffer, &map, GST_MAP_READ)) return;
  const int stride = GST_VIDEO_INFO_PLANE_STRIDE(&info, 0);
  const int width = GST_VIDEO_INFO_WIDTH(&info), height = GST_VIDEO_INFO_HEIGHT(&info);
  // The frame goes out only if the buffer holds at least stride times height bytes: 1920 BGRx
  // pixels give a stride of 7680, times 1080 rows is 8,294,400 bytes, and a shorter buffer is
  // skipped.
  if (map.size >= static_cast<gsize>(stride) * static_cast<gsize>(height))
    static_cast<std::shared_ptr<PictureFeed>*>(data)->get()->deliver(map.data, width, height,
                                                                     stride);
  gst_buffer_unmap(buffer, &map);
}

void dropFeed(gpointer data, GClosure*) {
  delete static_cast<std::shared_ptr<PictureFeed>*>(data);
}

}  // namespace

GstElement* PictureFeed::makeSink() {
  GError* error = nullptr;
  GstElement* bin = gst_parse_bin_from_description(kSinkChain, TRUE, &error);
  g_clear_error(&error);
  if (bin == nullptr) throw EMCIDeviceError("GStreamer cannot convert pictures");
  GstElement* sink = gst_bin_get_by_name(GST_BIN(bin), "picture");
  for (const char* signal : {"handoff", "preroll-handoff"}) {
    g_signal_connect_data(sink, signal, G_CALLBACK(handOff),
                          new std::shared_ptr<PictureFeed>(shared_from_this()), dropFeed,
                          GConnectFlags{});
  }
  gst_object_unref(sink);
  return bin;
}

void PictureFeed::disconnect() {
  std::lock_guard<std::mutex> lock(mutex_);
  output_ = nullptr;
}

void PictureFeed::show() {
  std::lock_guard<std::mutex> lock(mutex_);
  held_ = false;
}

void PictureFeed::deliver(const uint8_t* pixels, int width, int height, int stride) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A held feed drops frames rather than queueing them, so the first frame shown after show() is
  // the next one decoded.
  if (output_ != nullptr && !held_) output_->frame(pixels, width, height, stride);
}

}  // namespace media

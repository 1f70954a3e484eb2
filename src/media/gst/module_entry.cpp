// The GStreamer adapter's entries, for the executable that loads it as a module.
#include <gst/gst.h>

#include <utility>

#include "media/gst/gst_media_device.h"
#include "media/gst/module.h"

#define ORVANE_ENTRY extern "C" __attribute__((visibility("default")))

ORVANE_ENTRY media::MediaDevice* orvane_make_media_device(const media::PostFunction& post,
                                                          media::PictureOutput& picture) {
  media::GstMediaOptions options;
  options.picture = &picture;
  return new media::GstMediaDevice(post, std::move(options));
}

ORVANE_ENTRY std::string orvane_library_version() {
  gchar* version = gst_version_string();
  std::string text = version;
  g_free(version);
  return text;
}

static_assert(std::is_same_v<decltype(&orvane_make_media_device), media::GstModuleEntry>);

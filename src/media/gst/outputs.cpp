#include "media/gst/outputs.h"

#include <gst/gst.h>

#include <cstdlib>

#include "media/media_device.h"

namespace media {

namespace {

GstElement* clockedFakeSink() {
  GstElement* sink = gst_element_factory_make("fakesink", nullptr);
  g_object_set(sink, "sync", TRUE, nullptr);
  return sink;
}

bool displayAvailable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

}  // namespace

GstElement* makeAudioSink(const std::string& description) {
  if (description.empty()) return gst_element_factory_make("autoaudiosink", nullptr);
  GError* error = nullptr;
  GstElement* sink = gst_parse_bin_from_description(description.c_str(), TRUE, &error);
  std::string text = error != nullptr ? error->message : "";
  g_clear_error(&error);
  if (sink == nullptr) throw EMCIDeviceError("audio output \"" + description + "\": " + text);
  return sink;
}

GstElement* makeVideoSink(bool window_allowed) {
  if (window_allowed && displayAvailable()) {
    // autovideosink picks the X or Wayland sink, which opens its own window
    // when nobody hands it one; the window goes when the sink reaches NULL.
    if (GstElement* sink = gst_element_factory_make("autovideosink", nullptr)) return sink;
  }
  return clockedFakeSink();
}

}  // namespace media

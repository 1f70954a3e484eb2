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

GstElement* makeVideoSink(bool windowAllowed) {
  // With no sink given, playbin makes the system's own video sink only when a
  // file has a picture: it opens its own window, which goes when the sink
  // reaches NULL. A sink given here would connect to the display for every
  // file, sound-only ones included.
  if (windowAllowed && displayAvailable()) return nullptr;
  return clockedFakeSink();
}

GstElement* soundSinkOf(GstElement* playbin) {
  GstElement* element = nullptr;
  g_object_get(playbin, "audio-sink", &element, nullptr);
  while (element != nullptr && GST_IS_BIN(element)) {
    GstIterator* sinks = gst_bin_iterate_sinks(GST_BIN(element));
    GValue item = G_VALUE_INIT;
    GstElement* inner = nullptr;
    if (gst_iterator_next(sinks, &item) == GST_ITERATOR_OK)
      inner = GST_ELEMENT(gst_object_ref(g_value_get_object(&item)));
    g_value_unset(&item);
    gst_iterator_free(sinks);
    gst_object_unref(element);
    element = inner;
  }
  return element;
}

}  // namespace media

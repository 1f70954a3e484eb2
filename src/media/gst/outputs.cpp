/*
 * Builds the sound output and finds the element at its bottom, which playsNowhere checks to tell
 * whether autoaudiosink settled on a fakesink.
 */
#include "media/gst/outputs.h"

#include <gst/gst.h>

#include <string>

#include "media/media_device.h"

namespace media {

GstElement* makeAudioSink(const std::string& description) {
  if (description.empty()) return gst_element_factory_make("autoaudiosink", nullptr);
  GError* error = nullptr;
  // TRUE ghosts the chain's unlinked pads, so the bin can take a sink pad as the playbin's
  // audio-sink.
  GstElement* sink = gst_parse_bin_from_description(description.c_str(), TRUE, &error);
  std::string text = error != nullptr ? error->message : "";
  g_clear_error(&error);
  if (sink == nullptr) throw EMCIDeviceError("audio output \"" + description + "\": " + text);
  return sink;
}

bool playsNowhere(GstElement* playbin) {
  gint audio = 0;
  g_object_get(playbin, "n-audio", &audio, nullptr);
  // A file with no sound stream sends nothing to the output, so it is never counted as playing
  // nowhere.
  if (audio == 0) return false;
  GstElement* sink = soundSinkOf(playbin);
  if (sink == nullptr) return true;
  GstElementFactory* factory = gst_element_get_factory(sink);
  const bool fake =
      factory != nullptr &&
      std::string(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory))) == "fakesink";
  gst_object_unref(sink);
  return fake;
}

GstElement* soundSinkOf(GstElement* playbin) {
  GstElement* element = nullptr;
  g_object_get(playbin, "audio-sink", &element, nullptr);
  // Descends bin by bin to the first sink at each level, dropping each level's reference once the
  // next is taken, so only the returned element holds one.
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

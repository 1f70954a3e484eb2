#include "app/about.h"

#include <gst/gst.h>
#include <jpeglib.h>
#include <pulse/version.h>
#include <QtGlobal>
#include <cstdio>

#define ORVANE_STRINGIFY(x) #x
#define ORVANE_TO_STRING(x) ORVANE_STRINGIFY(x)

std::string aboutText() {
  gchar* gstreamer = gst_version_string();
  std::string text = "Orvane " ORVANE_VERSION "\n\nA small skinned media player.\n\nRuns on Qt ";
  text += qVersion();
  text += ", ";
  text += gstreamer;
  text += ", libjpeg " ORVANE_TO_STRING(JPEG_LIB_VERSION) ", PulseAudio client ";
  text += pa_get_library_version();
  text += ".";
  g_free(gstreamer);
  return text;
}

/*
 * Builds the About text from several version sources. The program and libjpeg versions are fixed
 * at compile time, and Qt's comes from the running library. The GStreamer and PulseAudio versions
 * come from each adapter module's version entry.
 */
#include "app/about.h"

#include <jpeglib.h>
#include <QtGlobal>
#include <stdexcept>

#include "app/adapter_module.h"
#include "media/gst/module.h"
#include "volume/pulse/module.h"

// The two levels make JPEG_LIB_VERSION expand to its number before it is stringified.
#define ORVANE_STRINGIFY(x) #x
#define ORVANE_TO_STRING(x) ORVANE_STRINGIFY(x)

namespace {

std::string libraryVersion(const std::string& executable, const char* file, const char* entry) {
  try {
    // A module that cannot be found, loaded or entered throws, and it is shown as missing in the
    // text.
    return reinterpret_cast<app::ModuleVersion>(app::moduleEntry(executable, file, entry))();
  } catch (const std::runtime_error&) {
    return std::string(file) + " missing";
  }
}

}  // namespace

std::string aboutText(const std::string& executable) {
  std::string text = "Orvane " ORVANE_VERSION "\n\nA small skinned media player.\n\nRuns on Qt ";
  text += qVersion();
  text += ", ";
  text += libraryVersion(executable, media::kGstModuleFile, media::kGstModuleVersion);
  text += ", libjpeg " ORVANE_TO_STRING(JPEG_LIB_VERSION) ", ";
  text += libraryVersion(executable, volume::kPulseModuleFile, volume::kPulseModuleVersion);
  text += ".";
  return text;
}

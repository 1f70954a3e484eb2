// What the executable needs to load the GStreamer adapter as a module: the
// module's file name and its one entry. The header names no GStreamer type,
// so the executable links no GStreamer library; it loads them with the
// module once its window shows.
#pragma once

#include "media/media_device.h"
#include "media/picture_output.h"

namespace media {

inline constexpr char kGstModuleFile[] = "orvane-gstreamer.so";
inline constexpr char kGstModuleEntry[] = "orvane_make_media_device";
inline constexpr char kGstModuleVersion[] = "orvane_library_version";  // app::ModuleVersion

// Makes the device, whose video files show their pictures in `picture` (which
// outlives it); throws EMCIDeviceError when GStreamer cannot start.
using GstModuleEntry = MediaDevice* (*)(const PostFunction& post, PictureOutput& picture);

}  // namespace media

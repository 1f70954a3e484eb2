// Where the sound and the picture go.
#pragma once

#include <string>

typedef struct _GstElement GstElement;

namespace media {

// The audio sink for a gst-launch description, or autoaudiosink for an empty
// one. With no working output at all autoaudiosink settles on a fakesink that
// keeps to the clock: see playsNowhere. Throws EMCIDeviceError for a
// description that does not parse.
GstElement* makeAudioSink(const std::string& description);

// Whether the system's output (autoaudiosink) of a prerolled playbin found
// no sound server and no sound card, and took a fakesink: the sound would
// play nowhere while the entry ran on in silence, so such a file is refused.
// Only meaningful for the output made from an empty description.
bool playsNowhere(GstElement* playbin);

// The element at the bottom of the sound output, with a reference, or null:
// the output given to the playbin may be a bin (autoaudiosink, or a described
// chain) holding it.
GstElement* soundSinkOf(GstElement* playbin);

}  // namespace media

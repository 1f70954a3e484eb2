// Where the sound and the picture go.
#pragma once

#include <string>

typedef struct _GstElement GstElement;

namespace media {

// The audio sink for a gst-launch description, or autoaudiosink for an empty
// one. With no working output at all autoaudiosink settles on a fakesink that
// keeps to the clock, so a playlist still advances in real time, silently.
// Throws EMCIDeviceError for a description that does not parse.
GstElement* makeAudioSink(const std::string& description);

// The video sink to give playbin: none where a window is allowed and a display
// exists (playbin then makes the system's own sink, with a window of its own,
// for files that have a picture), otherwise a fakesink on the clock (the
// picture is dropped, the sound plays and the entry keeps its real length).
GstElement* makeVideoSink(bool windowAllowed);

// The element at the bottom of the sound output, with a reference, or null:
// the output given to the playbin may be a bin (autoaudiosink, or a described
// chain) holding it.
GstElement* soundSinkOf(GstElement* playbin);

}  // namespace media

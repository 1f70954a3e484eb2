// The wait for a playbin, its file given, to be ready to play, and what the
// playbin then holds: shared by the open, which waits on the user-interface
// thread, and the file made ready ahead of it, which waits on a thread of its
// own.
#pragma once

#include <chrono>
#include <string>

typedef struct _GstElement GstElement;

namespace media {

class Pipeline;

struct Preroll {
  std::string why;     // why the file does not play; empty: it is ready
  bool renew = false;  // the playbin is not to be waited for again (see GstMediaDevice)
};

// Brings the pipeline to PAUSED, its first picture and sound ready to go,
// waiting no longer than `bound`. `systemOutput`: the sound goes to the
// system's output, which may have found nowhere to play.
Preroll prerollWithin(Pipeline& pipeline, std::chrono::milliseconds bound, bool systemOutput);

bool hasPicture(GstElement* playbin);
bool soundOnly(GstElement* playbin);

}  // namespace media

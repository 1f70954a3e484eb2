// The file likely to follow the playing entry, tried before the playbin may
// take it: GStreamer's discoverer opens it, finds its type and prerolls its
// decoder on a pipeline of its own, on a detached thread, so that a file
// that cannot play (or that has a picture) is never handed to the playbin
// and the entry before plays on untouched.
//
// A try that outlives the device is dropped: the answer goes to the deliver
// function only while the probe that started it is alive. The probe's end
// waits a while for tries under way, so that none is left inside GStreamer
// as the program ends, but never longer than one try may take.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "media/media_tags.h"

#include "media/gst/file_check.h"

namespace media {

// A file tried and found to be sound alone; an empty uri: nothing to prepare.
struct PreparedFile {
  std::string fileName;
  std::string uri;
  FileIdentity identity;  // as it was while tried
  int64_t lengthNs = -1;  // as the discoverer found it; -1 when unknown
  // Its tags as the discoverer read them, its picture left for the sink to
  // tell (a file never played leaves none behind).
  MediaTags tags;
};

class NextFileProbe {
 public:
  // deliver runs on the probe's thread with the ticket the try was started with.
  using Deliver = std::function<void(uint64_t ticket, PreparedFile)>;

  NextFileProbe(Deliver deliver, std::chrono::milliseconds bound);
  ~NextFileProbe();
  NextFileProbe(const NextFileProbe&) = delete;
  NextFileProbe& operator=(const NextFileProbe&) = delete;

  void start(uint64_t ticket, std::string fileName);

 private:
  struct Shared {
    std::mutex mutex;
    std::condition_variable ended;
    Deliver deliver;  // empty once the probe is gone
    int running = 0;
  };
  std::shared_ptr<Shared> shared_;
  std::chrono::milliseconds bound_;
};

}  // namespace media

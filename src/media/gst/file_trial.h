// A file tried before anything else is touched (a remote's request to open
// it): GStreamer's discoverer finds its type and prerolls its decoders on a
// pipeline of its own, on a detached thread, within a bound. A try that
// outlives its device is dropped; the trials' end waits a while for tries
// under way, never longer than one may take.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "media/media_device.h"

namespace media {

// Whether the file is a regular file whose sound or picture prerolls.
bool filePlays(const std::string& fileName, std::chrono::milliseconds bound);

class FileTrials {
 public:
  FileTrials(PostFunction post, std::chrono::milliseconds bound);
  ~FileTrials();
  FileTrials(const FileTrials&) = delete;
  FileTrials& operator=(const FileTrials&) = delete;

  // `answer` runs on the user-interface thread, through `post`.
  void start(std::string fileName, std::function<void(bool)> answer);

 private:
  struct Shared {
    std::mutex mutex;
    std::condition_variable ended;
    bool alive = true;
    int running = 0;
  };
  std::shared_ptr<Shared> shared_;
  PostFunction post_;
  std::chrono::milliseconds bound_;
};

}  // namespace media

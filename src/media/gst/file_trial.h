// A file tried before anything else is touched (a remote's request to open
// it, or to go to the entry that names it), and kept ready: a playbin of its
// own is made, given the file and prerolled on a detached thread, within a
// bound, as the open would, so the open that then names it only takes that
// playbin, or knows at once that the file does not open. A try that
// outlives its device is dropped; the trials' end waits a while for tries
// under way, never longer than one may take.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "media/gst/file_check.h"
#include "media/media_device.h"

namespace media {

class Pipeline;

struct ReadyFile {
  enum class Kind {
    Prerolled,  // sound alone, ready to play in `pipeline`
    Refused,    // does not open, for `why`; `pipeline` is a fresh one
    Plain,      // opens, but not as a prepared sound (a picture): `pipeline` is a fresh one
  };
  Kind kind = Kind::Refused;
  std::string uri;
  FileIdentity identity;  // as it was while tried
  std::string why;
  int32_t lengthMs = 0;
  // None when no playbin could be made. Its bus work reaches the device
  // once `taken` is set.
  std::shared_ptr<Pipeline> pipeline;
  std::shared_ptr<std::atomic<bool>> taken;
};

class FileTrials {
 public:
  // Makes a pipeline, its pictures held, that tells the device of its bus
  // once `taken` is set; called on the trial's thread.
  using MakePipeline = std::function<std::shared_ptr<Pipeline>(std::shared_ptr<std::atomic<bool>>)>;

  FileTrials(PostFunction post, MakePipeline make, std::chrono::milliseconds bound,
             bool systemOutput);
  ~FileTrials();
  FileTrials(const FileTrials&) = delete;
  FileTrials& operator=(const FileTrials&) = delete;

  // `done` runs on the user-interface thread, through `post`.
  void start(std::string fileName, std::function<void(ReadyFile)> done);

 private:
  struct Shared {
    std::mutex mutex;
    std::condition_variable ended;
    bool alive = true;
    int running = 0;
  };
  std::shared_ptr<Shared> shared_;
  PostFunction post_;
  MakePipeline make_;
  std::chrono::milliseconds bound_;
  bool systemOutput_;
};

}  // namespace media

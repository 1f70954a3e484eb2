/*
 * Tries a file on a detached thread in a playbin of its own. The thread makes the pipeline, looks
 * at the file, gives the playbin its URI and prerolls it within the bound, then looks at the file
 * again so that a file changed meanwhile is not kept prerolled. The ReadyFile it ends with goes
 * back through `post` to `done`, or its pipeline is given up when the trials have ended by then.
 * The mutex, `alive` flag and running count sit in a shared `Shared` that each thread holds, so a
 * thread may outlive the FileTrials; the destructor clears `alive` and waits up to twice the bound
 * for running tries.
 */
#include "media/gst/file_trial.h"

#include <gst/gst.h>

#include <thread>
#include <utility>

#include "media/gst/handover.h"
#include "media/gst/pipeline.h"
#include "media/gst/position.h"
#include "media/gst/preroll.h"

namespace media {

namespace {

std::string uriOf(const std::string& fileName) {
  // A NUL byte would cut the name short at c_str(), so such a name gets an empty URI, which
  // makeReady reports as "not a file name".
  if (fileName.find('\0') != std::string::npos) return "";
  gchar* uri = gst_filename_to_uri(fileName.c_str(), nullptr);
  if (uri == nullptr) return "";
  std::string result = uri;
  g_free(uri);
  return result;
}

// A playbin that took a file it is not to keep goes back to NULL, or, where
// it does not get there in time, is given up for a fresh one.
void freshen(ReadyFile& ready, const FileTrials::MakePipeline& make,
             std::chrono::milliseconds bound, bool renew) {
  // Kept only when no renewal was asked for and the stop answered within the bound; its hand-over
  // and bus are then cleared as closePipeline does.
  if (!renew && ready.pipeline->stopWithin(bound) != Pipeline::Change::NoAnswer) {
    ready.pipeline->handover().forget();
    ready.pipeline->bus().reset();
    return;
  }
  Pipeline::giveUp(std::move(ready.pipeline));
  // Should making a fresh one throw, the error is swallowed: the kind and `why` already set still
  // stand.
  try {
    ready.pipeline = make(ready.taken);
  } catch (const EMCIDeviceError&) {
  }
}

ReadyFile makeReady(const std::string& fileName, const FileTrials::MakePipeline& make,
                    std::chrono::milliseconds bound, bool systemOutput) {
  ReadyFile ready;
  // Starts false, so the new playbin's bus work does not reach the device until an open takes it.
  ready.taken = std::make_shared<std::atomic<bool>>(false);
  try {
    ready.pipeline = make(ready.taken);
  } catch (const EMCIDeviceError& error) {
    // The kind keeps its default, Refused, with the error's text as `why`.
    ready.why = error.what();
    return ready;
  }
  ready.uri = uriOf(fileName);
  // Looked at before the preroll so that its identity can be compared with a second look after it.
  const FileLook before = lookAtFile(fileName, bound);
  ready.identity = before.identity;
  // An empty refusal means the file may be tried.
  ready.why = ready.uri.empty() ? "not a file name" : refusal(before);
  if (!ready.why.empty()) return ready;
  Pipeline& pipe = *ready.pipeline;
  pipe.handover().expect();
  g_object_set(pipe.playbin(), "uri", ready.uri.c_str(), nullptr);
  pipe.bus().reset();
  Preroll preroll = prerollWithin(pipe, bound, systemOutput);
  const FileLook after = lookAtFile(fileName, bound);
  // `same` is true only when the file is still regular with the identity it had before the
  // preroll.
  const bool same = after.found == FileLook::Found::Regular && after.identity == before.identity;
  if (preroll.why.empty() && same && soundOnly(pipe.playbin())) {
    ready.kind = ReadyFile::Kind::Prerolled;
    // A length the query cannot give is stored as 0.
    ready.lengthMs = queryLengthMs(pipe.playbin()).value_or(0);
    return ready;
  }
  ready.why = preroll.why;
  // A file that changed while it was tried is opened afresh.
  ready.kind = preroll.why.empty() || !same ? ReadyFile::Kind::Plain : ReadyFile::Kind::Refused;
  freshen(ready, make, bound, preroll.renew);
  return ready;
}

}  // namespace

FileTrials::FileTrials(PostFunction post, MakePipeline make, std::chrono::milliseconds bound,
                       bool systemOutput)
    : shared_(std::make_shared<Shared>()),
      post_(std::move(post)),
      make_(std::move(make)),
      bound_(bound),
      systemOutput_(systemOutput) {}

FileTrials::~FileTrials() {
  std::unique_lock lock(shared_->mutex);
  shared_->alive = false;
  shared_->ended.wait_for(lock, bound_ * 2, [this] { return shared_->running == 0; });
}

void FileTrials::start(std::string fileName, std::function<void(ReadyFile)> done) {
  {
    std::lock_guard lock(shared_->mutex);
    // Counted before the thread starts, so a destructor that runs at once still waits for it.
    ++shared_->running;
  }
  // Copies are captured, never `this`, so the thread does not touch the FileTrials once it is
  // gone.
  std::thread([shared = shared_, post = post_, make = make_, bound = bound_,
               systemOutput = systemOutput_, fileName = std::move(fileName),
               done = std::move(done)]() mutable {
    ReadyFile ready = makeReady(fileName, make, bound, systemOutput);
    // The lock is held across the `alive` check and the post, so the destructor cannot clear
    // `alive` between the two.
    std::lock_guard lock(shared->mutex);
    if (shared->alive) {
      // A weak reference, checked again when the posted work runs, since the trials may end
      // between the post and the run.
      std::weak_ptr<Shared> alive = shared;
      post([alive, done = std::move(done), ready = std::move(ready)]() mutable {
        auto trials = alive.lock();
        if (trials && trials->alive) return done(std::move(ready));
        if (ready.pipeline) Pipeline::giveUp(std::move(ready.pipeline));
      });
    } else if (ready.pipeline) {
      Pipeline::giveUp(std::move(ready.pipeline));
    }
    // Decremented under the lock and notified, which wakes a waiting destructor.
    --shared->running;
    shared->ended.notify_all();
  }).detach();
}

}  // namespace media

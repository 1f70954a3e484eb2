/*
 * Builds one playbin with its sound and picture outputs and wires the bus, position, hand-over and
 * next-file probe around it. State changes that may block run on detached threads that hold a
 * shared_ptr to the pipeline, so the caller waits only up to a bound while the pipeline lives
 * until the change returns. current_ is a token the bus handler checks through a weak_ptr;
 * resetting it drops any bus work still to run.
 */
#include "media/gst/pipeline.h"

#include <gst/gst.h>

#include <future>
#include <thread>
#include <utility>

#include "media/gst/gst_media_device.h"
#include "media/gst/handover.h"
#include "media/gst/next_file_probe.h"
#include "media/gst/outputs.h"
#include "media/gst/picture_feed.h"
#include "media/gst/position.h"

namespace media {

namespace {

Pipeline::Change changeOf(GstStateChangeReturn change) {
  switch (change) {
    case GST_STATE_CHANGE_FAILURE:
      return Pipeline::Change::Failed;
    case GST_STATE_CHANGE_ASYNC:
      return Pipeline::Change::Async;
    default:
      // SUCCESS and NO_PREROLL both count as Done.
      return Pipeline::Change::Done;
  }
}

// The thread keeps the pipeline until the change comes back, however late.
Pipeline::Change changeWithin(std::shared_ptr<Pipeline> pipeline, GstState state,
                              std::chrono::milliseconds bound) {
  // The promise is shared, so the thread can still set it after this function has returned
  // NoAnswer.
  auto answer = std::make_shared<std::promise<GstStateChangeReturn>>();
  std::future<GstStateChangeReturn> change = answer->get_future();
  std::thread([pipeline = std::move(pipeline), answer, state] {
    answer->set_value(gst_element_set_state(pipeline->playbin(), state));
  }).detach();
  if (change.wait_for(bound) != std::future_status::ready) return Pipeline::Change::NoAnswer;
  return changeOf(change.get());
}

GstElement* clockedFakeSink() {
  GstElement* sink = gst_element_factory_make("fakesink", nullptr);
  g_object_set(sink, "sync", TRUE, nullptr);
  return sink;
}

GstElement* makePlaybin(const GstMediaOptions& options, PictureFeed* pictures) {
  GstElement* playbin = gst_element_factory_make("playbin", nullptr);
  if (playbin == nullptr) throw EMCIDeviceError("GStreamer has no playbin");
  // ref_sink takes the floating reference, so the pipeline holds the one reference that is dropped
  // on failure or in the destructor.
  gst_object_ref_sink(playbin);
  try {
    g_object_set(playbin, "audio-sink", makeAudioSink(options.audioSink), nullptr);
    // Made once for the playbin, it is linked only for files with a picture.
    g_object_set(playbin, "video-sink", pictures ? pictures->makeSink() : clockedFakeSink(),
                 nullptr);
  } catch (...) {
    gst_object_unref(playbin);
    throw;
  }
  return playbin;
}

std::shared_ptr<PictureFeed> feedFor(const GstMediaOptions& options, bool held) {
  return options.picture ? std::make_shared<PictureFeed>(*options.picture, held) : nullptr;
}

}  // namespace

Pipeline::Pipeline(const GstMediaOptions& options, PostFunction post, BusBridge::Handler handler,
                   bool held)
    : pictures_(feedFor(options, held)) {
  playbin_ = makePlaybin(options, pictures_.get());
  // Only a weak copy is captured, so the handler never keeps the token alive.
  std::weak_ptr<int> current = current_;
  bus_ = std::make_unique<BusBridge>(
      playbin_, std::move(post),
      [current, handler = std::move(handler)](BusEvent event, uint64_t epoch) {
        if (!current.expired()) handler(event, epoch);
      });
  position_ = std::make_unique<PositionSource>(playbin_);
  // On a streaming thread; the bus's work checks that the pipeline is still the device's.
  handover_ = std::make_unique<Handover>(
      playbin_, [bus = bus_.get()] { bus->announce(BusEvent::HandedOver); });
  probe_ = std::make_unique<NextFileProbe>(
      [handover = handover_.get()](uint64_t ticket, PreparedFile next) {
        handover->prepare(ticket, std::move(next));
      },
      options.openTimeout);
}

Pipeline::~Pipeline() {
  current_.reset();
  if (pictures_) pictures_->disconnect();
  probe_.reset();  // no try delivers to the hand-over from now on
  // Dropping wakes a start held at the sink's pad, which would otherwise keep the streaming thread
  // waiting while going to NULL joins it.
  handover_->drop();
  gst_element_set_state(playbin_, GST_STATE_NULL);
  handover_.reset();
  position_.reset();
  bus_.reset();
  gst_object_unref(playbin_);
}

void Pipeline::showPictures() {
  if (pictures_) pictures_->show();
}

Pipeline::Change Pipeline::pauseWithin(std::chrono::milliseconds bound) {
  return changeWithin(shared_from_this(), GST_STATE_PAUSED, bound);
}

Pipeline::Change Pipeline::stopWithin(std::chrono::milliseconds bound) {
  return changeWithin(shared_from_this(), GST_STATE_NULL, bound);
}

void Pipeline::giveUp(std::shared_ptr<Pipeline> pipeline) {
  pipeline->current_.reset();
  if (pipeline->pictures_) pipeline->pictures_->disconnect();
  // The destructor's NULL waits for the streaming threads, so the last reference is let go here
  // rather than on the caller's thread.
  std::thread([pipeline = std::move(pipeline)]() mutable { pipeline.reset(); }).detach();
}

}  // namespace media

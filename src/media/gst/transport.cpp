// Play, pause, stop and seek: the state changes after a file is open.
//
// Each command that ends a play settles its completion report first, then
// opens a new bus epoch once GStreamer has done its part, so that an end of
// stream posted before the command cannot be taken for the next play's end.
#include <gst/gst.h>

#include <algorithm>

#include "media/gst/bus_bridge.h"
#include "media/gst/completion_report.h"
#include "media/gst/gst_media_device.h"
#include "media/gst/handover.h"
#include "media/gst/pipeline.h"
#include "media/gst/position.h"

namespace media {

namespace {

constexpr std::chrono::milliseconds kStateBound{2000};

}  // namespace

bool GstMediaDevice::atEnd() const {
  return file_.parkedAtEnd || pipe_->bus().atEnd() ||
         (file_.stage != OpenFile::Stage::Adopted &&
          pipe_->handover().state() == Handover::State::Held);
}

void GstMediaDevice::DevicePlay() {
  requireOpen();
  report_->cutShort();  // another play
  report_->ask();
  if (file_.stage == OpenFile::Stage::Adopted) {  // meets the last sample of the entry before
    file_.stage = OpenFile::Stage::Open;
    pipe_->bus().advance(false);
    pipe_->handover().release();
    // Its start has passed the sink: the playbin now answers for it, as it
    // does for a file opened afresh.
    if (auto length = queryLengthMs(pipe_->playbin()); length > 0) file_.length = *length;
    pipe_->position().restart();
    file_.mode = ModePlaying;
    return;
  }
  settleHandover();
  if (file_.broken) {
    report_->cutShort();  // a refusal: the report comes at once, the device stays stopped
    return;
  }
  bool flushed = false;
  if (atEnd()) {
    pauseAndWait();
    flushed = seekAndWait(0);
    file_.parkedAtEnd = false;
  }
  // A play given while playing, just as the entry ran out, has nothing left:
  // its end of stream came under the old epoch, so it reports now.
  bool over = pipe_->bus().advance(flushed);
  if (over ||
      gst_element_set_state(pipe_->playbin(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    file_.mode = ModeStopped;
    report_->cutShort();
    return;
  }
  pipe_->position().restart();
  file_.mode = ModePlaying;
}

void GstMediaDevice::DevicePause() {
  requireOpen();
  report_->cutShort();
  settleHandover();
  if (file_.mode == ModePlaying) {
    pauseAndWait();
    file_.mode = ModePaused;
  }
  pipe_->bus().advance(false);
}

void GstMediaDevice::DeviceStop() {
  requireOpen();
  report_->cutShort();
  settleHandover();
  if (file_.mode == ModePlaying) pauseAndWait();
  file_.mode = ModeStopped;
  pipe_->bus().advance(false);
}

// A seek to the length (or past it) only parks there: the position reads the
// length and the next play starts from the beginning.
void GstMediaDevice::DeviceSeek(int32_t position) {
  requireOpen();
  report_->cutShort();
  settleHandover();
  int32_t length = DeviceLength();
  int32_t target = std::clamp(position, 0, length);
  pauseAndWait();
  file_.mode = ModeStopped;
  file_.parkedAtEnd = target >= length;
  bool flushed = !file_.parkedAtEnd && seekAndWait(target);
  pipe_->bus().advance(flushed);
}

void GstMediaDevice::pauseAndWait() {
  pipe_->handover().answerNone();
  if (file_.broken) return;
  pipe_->bus().arm();
  if (gst_element_set_state(pipe_->playbin(), GST_STATE_PAUSED) == GST_STATE_CHANGE_ASYNC)
    pipe_->bus().waitSettled(kStateBound);
}

// True when the pipeline was flushed: nothing from before can reach the sinks.
bool GstMediaDevice::seekAndWait(int32_t position) {
  file_.lastPosition = position;
  pipe_->handover().answerNone();
  if (file_.broken) return false;
  pipe_->bus().arm();
  auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
  if (!gst_element_seek_simple(pipe_->playbin(), GST_FORMAT_TIME, flags, position * GST_MSECOND))
    return false;
  pipe_->bus().waitSettled(kStateBound);
  return true;
}

}  // namespace media

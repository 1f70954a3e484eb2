// The device's side of the handover to the prepared file: what the end of an
// entry that ran into it means, and how any other command undoes it.
#include <gst/gst.h>

#include <algorithm>
#include <thread>

#include "media/gst/bus_bridge.h"
#include "media/gst/completion_report.h"
#include "media/gst/gst_media_device.h"
#include "media/gst/handover.h"
#include "media/gst/pipeline.h"
#include "media/gst/position.h"

namespace media {

// The prepared file's start is held at the sink: the entry has run out as far
// as the engine can tell (its last tenth of a second is still in the sound
// server), and its report goes now, while the engine can still open the
// prepared file in time to meet that last sample.
void GstMediaDevice::handedOver(uint64_t epoch) {
  if (epoch != pipe_->bus().epoch() || file_.stage == OpenFile::Stage::Adopted) return;
  file_.mode = ModeStopped;
  report_->deliverNow();
}

// Any command but the open and play of the prepared file finds the entry as
// it would be with nothing prepared: open again, at its end if it ran out
// (its last sound heard first), else where it was, playing if it played.
void GstMediaDevice::settleHandover() {
  auto state = pipe_->handover().state();
  if (state == Handover::State::Idle) return;
  std::string uri = file_.uri;
  // The prepared file, opened, never played: from its start.
  if (file_.stage == OpenFile::Stage::Adopted) {
    closePipeline();
    openUri(uri);
    return;
  }
  bool ranOut = state == Handover::State::Held || pipe_->bus().atEnd();
  int32_t position = belowLength(pipe_->position().ms().value_or(file_.lastPosition), file_.length);
  bool playing = file_.mode == ModePlaying;
  if (ranOut) letTheLastSoundPlayOut();
  closePipeline();
  openUri(uri);
  // A seek now would find the playbin on the prepared file again: this
  // entry ends as it would with nothing prepared.
  pipe_->handover().answerNone();
  if (ranOut) {
    file_.parkedAtEnd = true;
    return;
  }
  seekAndWait(position);
  pipe_->bus().advance(true);
  if (!playing) return;
  gst_element_set_state(pipe_->playbin(), GST_STATE_PLAYING);
  pipe_->position().restart();
  file_.mode = ModePlaying;
}

// What the sound server still holds of the entry: the sink, still in the
// entry's own segment, says how far it has got. A sink that cannot say (or
// says more than was last read) has not got further than the last reading:
// waiting too long only delays the next entry, too short cuts this one.
void GstMediaDevice::letTheLastSoundPlayOut() {
  int32_t played =
      std::min(pipe_->position().ms().value_or(file_.lastPosition), file_.lastPosition);
  auto left = std::chrono::milliseconds(std::clamp(file_.length - played, 0, 500));
  std::this_thread::sleep_for(left + BusBridge::kLastSoundMargin);
}

}  // namespace media

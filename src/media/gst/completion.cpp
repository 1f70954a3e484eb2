// What the bus's posted work does on the user-interface thread: the end of an
// entry, a failure while open, a lost clock.
#include <gst/gst.h>

#include "media/gst/bus_bridge.h"
#include "media/gst/completion_report.h"
#include "media/gst/gst_media_device.h"
#include "media/gst/handover.h"
#include "media/gst/pipeline.h"
#include "media/gst/position.h"

namespace media {

void GstMediaDevice::onBusEvent(BusEvent event, uint64_t epoch) {
  if (!file_.open() || epoch < file_.epoch) return;  // about a file that has been closed
  switch (event) {
    case BusEvent::RanOut:
      ranOut(epoch);
      break;
    case BusEvent::HandedOver:
      handedOver(epoch);
      break;
    case BusEvent::Failed:
      if (file_.stage != OpenFile::Stage::Adopted &&
          pipe_->handover().state() != Handover::State::Idle) {
        failedHandover();
      } else {
        breakDown();
      }
      break;
    case BusEvent::Tags:
      if (auto tags = OnTags) tags();  // a copy: the handler may replace it
      break;
    case BusEvent::ClockLost:
      // The clock's provider went away: PAUSED and back picks a new one.
      if (file_.mode != ModePlaying || file_.broken ||
          pipe_->handover().state() != Handover::State::Idle)
        break;
      gst_element_set_state(pipe_->playbin(), GST_STATE_PAUSED);
      gst_element_set_state(pipe_->playbin(), GST_STATE_PLAYING);
      break;
  }
}

// The report of the play that ran out is delivered here, after the device is
// stopped at its length. A command given since then has cut that play short
// and sent its report already.
void GstMediaDevice::ranOut(uint64_t epoch) {
  if (epoch != pipe_->bus().epoch()) return;
  file_.mode = ModeStopped;
  gst_element_set_state(pipe_->playbin(), GST_STATE_PAUSED);  // lets the sound stream rest
  report_->deliverNow();
}

// An error while the file is open ends what it was doing: the device stays
// open and stopped where it was, refuses to play, and a pending report goes.
void GstMediaDevice::breakDown() {
  if (file_.broken) return;
  // A sink that lost its sound server answers from a stream that is gone (0,
  // or a few milliseconds): the entry got at least as far as the position
  // last given, which then holds.
  if (auto position = pipe_->position().ms(); position > file_.lastPosition)
    file_.lastPosition = *position;
  pipe_->handover().drop();  // a held start would keep its thread from stopping
  gst_element_set_state(pipe_->playbin(), GST_STATE_READY);
  file_.broken = true;
  file_.mode = ModeStopped;
  report_->deliverNow();
}

// The prepared file failed as the playbin took it: the entry goes on (or ends,
// if it had run out) as if nothing had been prepared, and at its end the
// engine opens what it chooses.
void GstMediaDevice::failedHandover() {
  bool ranOut = pipe_->handover().state() == Handover::State::Held || pipe_->bus().atEnd();
  try {
    settleHandover();
  } catch (const EMCIDeviceError&) {
    report_->deliverNow();  // it cannot be opened again: nothing is open
    return;
  }
  if (ranOut) report_->deliverNow();
}

}  // namespace media

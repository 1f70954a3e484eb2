// One completion report for each play that asks for one.
//
// DevicePlay asks; whatever ends that play settles it exactly once: a later
// command posts it through the queue (the play was cut short), and the work
// the bus posted for the end of the entry or a failure delivers it in place.
// The deliver function reads OnNotify at delivery time and is guarded by the
// device's weak token, so a report may outlive the device. UI thread only.
#pragma once

#include <functional>

#include "media/media_device.h"

namespace media {

class CompletionReport {
 public:
  CompletionReport(PostFunction post, std::function<void()> deliver)
      : post_(std::move(post)), deliver_(std::move(deliver)) {}

  void ask() { pending_ = true; }
  bool pending() const { return pending_; }

  // The play ended by a command: its report arrives later, in the event loop.
  void cutShort() {
    if (!pending_) return;
    pending_ = false;
    post_(deliver_);
  }

  // Called from posted work: the report is delivered now, after the device
  // has taken on the state the report is about.
  void deliverNow() {
    if (!pending_) return;
    pending_ = false;
    auto deliver = deliver_;  // the handler may destroy the device, and this with it
    deliver();
  }

 private:
  PostFunction post_;
  std::function<void()> deliver_;
  bool pending_ = false;
};

}  // namespace media

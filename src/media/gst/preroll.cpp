#include "media/gst/preroll.h"

#include <gst/gst.h>

#include <algorithm>

#include "media/gst/bus_bridge.h"
#include "media/gst/outputs.h"
#include "media/gst/pipeline.h"

namespace media {

namespace {

bool hasSoundOrPicture(GstElement* playbin) {
  gint audio = 0, video = 0;
  g_object_get(playbin, "n-audio", &audio, "n-video", &video, nullptr);
  return audio + video > 0;
}

}  // namespace

bool hasPicture(GstElement* playbin) {
  gint video = 0;
  g_object_get(playbin, "n-video", &video, nullptr);
  return video > 0;
}

bool soundOnly(GstElement* playbin) {
  gint audio = 0, video = 0;
  g_object_get(playbin, "n-audio", &audio, "n-video", &video, nullptr);
  return audio > 0 && video == 0;
}

// The source opens the file within the state change, so that runs on a
// thread of its own, and the whole of it is waited for no longer than the
// bound.
Preroll prerollWithin(Pipeline& pipeline, std::chrono::milliseconds bound, bool systemOutput) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + bound;
  BusBridge& bus = pipeline.bus();
  bus.arm();
  Pipeline::Change change = pipeline.pauseWithin(bound);
  auto settled = BusBridge::Settled::Done;
  if (change == Pipeline::Change::Failed) settled = BusBridge::Settled::Failed;
  if (change == Pipeline::Change::NoAnswer) settled = BusBridge::Settled::TimedOut;
  if (change == Pipeline::Change::Async) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    settled = bus.waitSettled(std::max(left, std::chrono::milliseconds{0}));
  }
  if (bus.failed()) settled = BusBridge::Settled::Failed;

  Preroll preroll;
  if (settled == BusBridge::Settled::Failed) preroll.why = bus.error();
  if (settled == BusBridge::Settled::Failed && preroll.why.empty()) preroll.why = "refused";
  if (settled == BusBridge::Settled::TimedOut) preroll.why = "not ready in time";
  if (preroll.why.empty() && !hasSoundOrPicture(pipeline.playbin()))
    preroll.why = "neither sound nor picture";
  const bool nowhere = preroll.why.empty() && systemOutput && playsNowhere(pipeline.playbin());
  if (nowhere) preroll.why = "no sound output (no sound server, no sound card)";
  // Not ready in time may mean reads that never come back: that playbin is
  // not waited for again. The system's output chose its sink once, and the
  // next file looks for a sound server or card afresh, in a new playbin.
  preroll.renew = settled == BusBridge::Settled::TimedOut || nowhere;
  return preroll;
}

}  // namespace media

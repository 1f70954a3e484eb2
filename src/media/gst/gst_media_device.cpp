// Opening and closing: the playbin, the file's URI, and the wait for preroll.
#include "media/gst/gst_media_device.h"

#include <gst/gst.h>

#include <utility>

#include "media/gst/bus_bridge.h"
#include "media/gst/completion_report.h"
#include "media/gst/handover.h"
#include "media/gst/outputs.h"
#include "media/gst/position.h"

namespace media {

namespace {

void initGStreamer() {
  GError* error = nullptr;
  if (gst_init_check(nullptr, nullptr, &error)) return;
  std::string text = error != nullptr ? error->message : "cannot start";
  g_clear_error(&error);
  throw EMCIDeviceError("GStreamer: " + text);
}

// Debian ranks both MP3 decoders alike (marginal), and the tie goes by name to
// libav's, which maps libavcodec, libavfilter, libavformat and what they link
// (speech synthesis voices, SVG, video encoders, TLS), all resident for a
// sound file. mpg123 decodes MPEG audio (layers 1 to 3) on its own.
// libav stays for the kinds that only it decodes.
void preferLeanDecoders() {
  for (const char* name : {"mpg123audiodec"}) {
    GstElementFactory* factory = gst_element_factory_find(name);
    if (factory == nullptr) continue;
    gst_plugin_feature_set_rank(GST_PLUGIN_FEATURE(factory), GST_RANK_PRIMARY);
    gst_object_unref(factory);
  }
}

// A playlist line is always a file name: "http://x" and "file:///y" name
// files in the working folder like any other relative path.
std::string fileUri(const std::string& fileName) {
  if (fileName.find('\0') != std::string::npos) throw EMCIDeviceError("file name with a NUL byte");
  GError* error = nullptr;
  gchar* uri = gst_filename_to_uri(fileName.c_str(), &error);
  std::string text = error != nullptr ? error->message : "";
  g_clear_error(&error);
  if (uri == nullptr) throw EMCIDeviceError("cannot open \"" + fileName + "\": " + text);
  std::string result = uri;
  g_free(uri);
  return result;
}

bool hasSoundOrPicture(GstElement* playbin) {
  gint audio = 0, video = 0;
  g_object_get(playbin, "n-audio", &audio, "n-video", &video, nullptr);
  return audio + video > 0;
}

bool soundOnly(GstElement* playbin) {
  gint audio = 0, video = 0;
  g_object_get(playbin, "n-audio", &audio, "n-video", &video, nullptr);
  return audio > 0 && video == 0;
}

}  // namespace

GstMediaDevice::GstMediaDevice(PostFunction post, GstMediaOptions options)
    : options_(std::move(options)) {
  initGStreamer();
  preferLeanDecoders();
  playbin_ = gst_element_factory_make("playbin", nullptr);
  if (playbin_ == nullptr) throw EMCIDeviceError("GStreamer has no playbin");
  gst_object_ref_sink(playbin_);
  try {
    g_object_set(playbin_, "audio-sink", makeAudioSink(options_.audioSink), nullptr);
  } catch (...) {
    gst_object_unref(playbin_);
    throw;
  }
  if (GstElement* video = makeVideoSink(options_.videoWindow)) {
    g_object_set(playbin_, "video-sink", video, nullptr);
  }

  std::weak_ptr<int> alive = alive_;
  bus_ = std::make_unique<BusBridge>(playbin_, post, [this, alive](BusEvent event, uint64_t epoch) {
    if (!alive.expired()) onBusEvent(event, epoch);
  });
  position_ = std::make_unique<PositionSource>(playbin_);
  report_ = std::make_unique<CompletionReport>(post, [this, alive] {
    if (alive.expired()) return;
    auto notify = OnNotify;  // a copy: the handler may replace OnNotify or close the device
    if (notify) notify();
  });
  // On a streaming thread; the bus's work checks that the device is still there.
  handover_ =
      std::make_unique<Handover>(playbin_, [this] { bus_->announce(BusEvent::HandedOver); });
}

GstMediaDevice::~GstMediaDevice() {
  alive_.reset();
  handover_->drop();
  gst_element_set_state(playbin_, GST_STATE_NULL);
  handover_.reset();
  bus_.reset();
  gst_object_unref(playbin_);
}

void GstMediaDevice::requireOpen() const {
  if (!open_) throw EMCIDeviceError(kNoDeviceOpen);
}

void GstMediaDevice::DeviceOpen() {
  if (std::exchange(handedOverClosed_, false)) {
    if (adoptPrepared()) return;
    letTheLastSoundPlayOut();
    closePipeline();
  }
  DeviceClose();
  openUri(fileUri(FileName));
}

void GstMediaDevice::openUri(const std::string& uri) {
  uri_ = uri;
  handover_->expect();
  g_object_set(playbin_, "uri", uri.c_str(), nullptr);
  bus_->reset();
  openedEpoch_ = bus_->epoch();
  preroll();
  length_ = queryLengthMs(playbin_).value_or(0);
  position_->follow();
  lastPosition_ = 0;
  parkedAtEnd_ = broken_ = false;
  mode_ = ModeStopped;
  open_ = true;
  GstElement* sound = soundOnly(playbin_) ? soundSinkOf(playbin_) : nullptr;
  handover_->watch(sound);
  if (sound != nullptr) gst_object_unref(sound);
}

// Brings the new file to PAUSED, its first picture and sound ready to go.
// Throws, with nothing left open, when it does not get there in time.
void GstMediaDevice::preroll() {
  bus_->arm();
  GstStateChangeReturn change = gst_element_set_state(playbin_, GST_STATE_PAUSED);
  auto settled = BusBridge::Settled::Done;
  if (change == GST_STATE_CHANGE_FAILURE) settled = BusBridge::Settled::Failed;
  if (change == GST_STATE_CHANGE_ASYNC) settled = bus_->waitSettled(options_.openTimeout);
  if (bus_->failed()) settled = BusBridge::Settled::Failed;

  std::string why;
  if (settled == BusBridge::Settled::Failed) why = bus_->error();
  if (settled == BusBridge::Settled::Failed && why.empty()) why = "refused";
  if (settled == BusBridge::Settled::TimedOut) why = "not ready in time";
  if (why.empty() && !hasSoundOrPicture(playbin_)) why = "neither sound nor picture";
  if (why.empty()) return;
  closePipeline();
  throw EMCIDeviceError("cannot open \"" + FileName + "\": " + why);
}

void GstMediaDevice::DeviceClose() {
  if (!open_) return;
  report_->cutShort();
  if (!adopted_ && handover_->state() == Handover::State::Held) {
    // Ran out into the prepared file, which the next open may name: the
    // entry's last sound plays on meanwhile.
    open_ = false;
    mode_ = ModeNotReady;
    handedOverClosed_ = true;
    return;
  }
  closePipeline();
}

// NULL stops every streaming thread and closes the sound stream and the video
// window; only then may the bus forget the old file.
void GstMediaDevice::closePipeline() {
  position_->forget();  // the output makes a new sink for the next file
  handover_->drop();    // a held start would keep its thread from stopping
  gst_element_set_state(playbin_, GST_STATE_NULL);
  handover_->forget();
  bus_->reset();
  adopted_ = handedOverClosed_ = false;
  open_ = false;
  mode_ = ModeNotReady;
  length_ = lastPosition_ = 0;
  parkedAtEnd_ = broken_ = false;
}

// A name that is no file (or cannot become a URI) is nothing to prepare: its
// open fails at the end of the entry, as it would have.
void GstMediaDevice::DevicePrepare(const std::string& fileName) {
  std::string uri;
  try {
    if (g_file_test(fileName.c_str(), G_FILE_TEST_IS_REGULAR)) uri = fileUri(fileName);
  } catch (const EMCIDeviceError&) {
  }
  handover_->prepare(uri);
}

// The open names the file the entry ran out into: it is open already, its
// start held at the sink until it is played.
bool GstMediaDevice::adoptPrepared() {
  std::string uri;
  try {
    uri = fileUri(FileName);
  } catch (const EMCIDeviceError&) {
    return false;
  }
  if (uri != handover_->preparedUri() || handover_->state() != Handover::State::Held ||
      !soundOnly(playbin_))
    return false;
  uri_ = uri;
  handover_->expect();
  bus_->reset();
  openedEpoch_ = bus_->epoch();
  int64_t held = handover_->heldLengthNs();
  length_ = held >= 0 ? static_cast<int32_t>(held / GST_MSECOND) : 0;
  position_->follow();
  lastPosition_ = 0;
  parkedAtEnd_ = broken_ = false;
  mode_ = ModeStopped;
  open_ = adopted_ = true;
  return true;
}

}  // namespace media

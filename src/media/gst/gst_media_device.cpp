// Opening and closing: the playbin, the file's URI, and the wait for preroll.
#include "media/gst/gst_media_device.h"

#include <gst/gst.h>

#include <utility>

#include "media/gst/bus_bridge.h"
#include "media/gst/completion_report.h"
#include "media/gst/file_check.h"
#include "media/gst/handover.h"
#include "media/gst/next_file_probe.h"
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
  probe_ = std::make_unique<NextFileProbe>(
      [handover = handover_.get()](uint64_t ticket, PreparedFile next) {
        handover->prepare(ticket, std::move(next));
      },
      options_.openTimeout);
}

GstMediaDevice::~GstMediaDevice() {
  alive_.reset();
  probe_.reset();
  handover_->drop();
  gst_element_set_state(playbin_, GST_STATE_NULL);
  handover_.reset();
  bus_.reset();
  gst_object_unref(playbin_);
}

void GstMediaDevice::requireOpen() const {
  if (!file_.open()) throw EMCIDeviceError(kNoDeviceOpen);
}

// Every file starts stopped at its beginning, in a bus epoch of its own.
void GstMediaDevice::startFile(OpenFile::Stage stage, const std::string& uri, int32_t length) {
  file_ = OpenFile{};
  file_.stage = stage;
  file_.mode = ModeStopped;
  file_.epoch = bus_->epoch();
  file_.uri = uri;
  file_.length = length;
  position_->follow();
}

void GstMediaDevice::DeviceOpen() {
  if (file_.stage == OpenFile::Stage::RanOutIntoNext) {
    if (adoptPrepared()) return;
    letTheLastSoundPlayOut();
    closePipeline();
  }
  DeviceClose();
  std::string uri = fileUri(FileName);
  // Only a regular file reaches GStreamer, whose source would wait in its
  // open for a FIFO's writer or a mount that does not answer.
  std::string why = refusal(lookAtFile(FileName, options_.openTimeout));
  if (!why.empty()) throw EMCIDeviceError("cannot open \"" + FileName + "\": " + why);
  openUri(uri);
}

void GstMediaDevice::openUri(const std::string& uri) {
  handover_->expect();
  g_object_set(playbin_, "uri", uri.c_str(), nullptr);
  bus_->reset();
  preroll();
  startFile(OpenFile::Stage::Open, uri, queryLengthMs(playbin_).value_or(0));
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
  if (!file_.open()) return;
  report_->cutShort();
  if (file_.stage == OpenFile::Stage::Open && handover_->state() == Handover::State::Held) {
    // Ran out into the prepared file, which the next open may name: the
    // entry's last sound plays on meanwhile.
    file_.stage = OpenFile::Stage::RanOutIntoNext;
    file_.mode = ModeNotReady;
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
  file_ = OpenFile{};
}

// The file is tried away from this thread, and given to the hand-over only
// if it plays (see NextFileProbe); until the answer comes the hand-over waits.
void GstMediaDevice::DevicePrepare(const std::string& fileName) {
  uint64_t ticket = handover_->nextTicket();
  if (fileName.empty()) {
    handover_->prepare(ticket, {});
    return;
  }
  probe_->start(ticket, fileName);
}

// The open names the file the entry ran out into, and that file is still the
// one tried: it is open already, its start held at the sink until played.
bool GstMediaDevice::adoptPrepared() {
  std::string uri;
  try {
    uri = fileUri(FileName);
  } catch (const EMCIDeviceError&) {
    return false;
  }
  PreparedFile prepared = handover_->prepared();
  if (uri != prepared.uri || handover_->state() != Handover::State::Held || !soundOnly(playbin_))
    return false;
  FileLook now = lookAtFile(FileName, options_.openTimeout);
  if (now.found != FileLook::Found::Regular || !(now.identity == prepared.identity)) return false;
  handover_->expect();
  bus_->reset();
  int64_t held = handover_->heldLengthNs();
  if (held < 0) held = prepared.lengthNs;
  startFile(OpenFile::Stage::Adopted, uri,
            held >= 0 ? static_cast<int32_t>(held / GST_MSECOND) : 0);
  return true;
}

}  // namespace media

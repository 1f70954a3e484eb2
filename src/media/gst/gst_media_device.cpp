// Opening and closing: the playbin, the file's URI, and the wait for preroll.
#include "media/gst/gst_media_device.h"

#include <gst/gst.h>

#include <algorithm>
#include <utility>

#include "media/gst/bus_bridge.h"
#include "media/gst/completion_report.h"
#include "media/gst/file_check.h"
#include "media/gst/file_trial.h"
#include "media/gst/handover.h"
#include "media/gst/next_file_probe.h"
#include "media/gst/outputs.h"
#include "media/gst/pipeline.h"
#include "media/gst/position.h"
#include "media/gst/preroll.h"
#include "media/gst/tag_reading.h"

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

}  // namespace

GstMediaDevice::GstMediaDevice(PostFunction post, GstMediaOptions options)
    : options_(std::move(options)), post_(std::move(post)) {
  initGStreamer();
  preferLeanDecoders();
  pipe_ = makePipeline();
  std::weak_ptr<int> alive = alive_;
  trials_ = std::make_unique<FileTrials>(
      post_,
      [this, alive, options = options_, post = post_](std::shared_ptr<std::atomic<bool>> taken) {
        auto handler = [this, alive, taken](BusEvent event, uint64_t epoch) {
          if (!alive.expired() && *taken) onBusEvent(event, epoch);
        };
        return std::make_shared<Pipeline>(options, post, std::move(handler), true);
      },
      options_.openTimeout, options_.audioSink.empty());
  report_ = std::make_unique<CompletionReport>(post_, [this, alive] {
    if (alive.expired()) return;
    auto notify = OnNotify;  // a copy: the handler may replace OnNotify or close the device
    if (notify) notify();
  });
}

GstMediaDevice::~GstMediaDevice() {
  alive_.reset();
  dropReady();
  pipe_->handover().drop();  // a held start would keep its thread from stopping
  if (pipe_->stopWithin(options_.openTimeout) == Pipeline::Change::NoAnswer)
    Pipeline::giveUp(std::move(pipe_));
  if (file_.picture) options_.picture->close();
}

// The file is made ready in a playbin of its own, which the open that names
// it next takes (see openReady); a try before it is let go.
void GstMediaDevice::DeviceTryFile(const std::string& fileName, std::function<void(bool)> answer) {
  dropReady();
  const uint64_t tried = ++tries_;
  trials_->start(fileName, [this, tried, answer = std::move(answer)](ReadyFile ready) {
    const bool plays = ready.kind != ReadyFile::Kind::Refused;
    if (tried == tries_ && !swapped_) {
      ready_ = std::move(ready);
    } else if (ready.pipeline) {
      Pipeline::giveUp(std::move(ready.pipeline));
    }
    answer(plays);
  });
}

void GstMediaDevice::dropReady() {
  if (swapped_ || !ready_) return;
  if (ready_->pipeline) Pipeline::giveUp(std::move(ready_->pipeline));
  ready_.reset();
}

// A close while a file waits ready: the ready file's playbin takes the place
// of the open one, which stops on a thread of its own, so the open that
// follows waits for neither.
void GstMediaDevice::swapInReady() {
  if (swapped_ || !ready_ || !ready_->pipeline) return;
  const bool picture = std::exchange(file_, OpenFile{}).picture;
  pipe_->handover().drop();  // a held start would keep its thread from stopping
  Pipeline::giveUp(std::exchange(pipe_, ready_->pipeline));
  pipe_->showPictures();
  *ready_->taken = true;  // its bus is the device's now
  swapped_ = true;
  if (picture) options_.picture->close();
}

// The file made ready, if the open names it and it has not changed since:
// taken as it is, prerolled, or refused at once as it was. Any other open
// stops that playbin first and opens as ever. True when the file is open.
bool GstMediaDevice::openReady(const std::string& uri, const FileLook& look) {
  if (!swapped_) {
    dropReady();
    return false;
  }
  swapped_ = false;
  ReadyFile ready = std::move(*std::exchange(ready_, std::nullopt));
  const bool same = !uri.empty() && uri == ready.uri && look.found == FileLook::Found::Regular &&
                    look.identity == ready.identity;
  if (same && ready.kind == ReadyFile::Kind::Refused)
    throw EMCIDeviceError("cannot open \"" + FileName + "\": " + ready.why);
  if (!same || ready.kind != ReadyFile::Kind::Prerolled) {
    if (ready.kind == ReadyFile::Kind::Prerolled) closePipeline();
    return false;
  }
  startFile(OpenFile::Stage::Open, ready.uri, ready.lengthMs);
  GstElement* sound = soundSinkOf(pipe_->playbin());
  pipe_->handover().watch(sound);
  if (sound != nullptr) gst_object_unref(sound);
  // What its sinks told while it prerolled is told now, as an open's preroll tells it.
  if (!(pipe_->bus().tags() == MediaTags{})) pipe_->bus().announce(BusEvent::Tags);
  return true;
}

std::shared_ptr<Pipeline> GstMediaDevice::makePipeline() {
  std::weak_ptr<int> alive = alive_;
  return std::make_shared<Pipeline>(options_, post_, [this, alive](BusEvent event, uint64_t epoch) {
    if (!alive.expired()) onBusEvent(event, epoch);
  });
}

void GstMediaDevice::requireOpen() const {
  if (!file_.open()) throw EMCIDeviceError(kNoDeviceOpen);
}

// Every file starts stopped at its beginning, in a bus epoch of its own.
void GstMediaDevice::startFile(OpenFile::Stage stage, const std::string& uri, int32_t length) {
  file_ = OpenFile{};
  file_.stage = stage;
  file_.mode = ModeStopped;
  file_.epoch = pipe_->bus().epoch();
  file_.uri = uri;
  file_.length = length;
  file_.pictureBeside = pictureBeside(FileName);
  pipe_->position().follow();
}

// A picture in the file itself comes first; one beside it stands in.
MediaTags GstMediaDevice::DeviceTags() {
  if (!file_.open()) return {};
  MediaTags tags = pipe_->bus().tags();
  if (tags.coverFile.empty()) tags.coverFile = file_.pictureBeside;
  return tags;
}

void GstMediaDevice::DeviceOpen() {
  if (file_.stage == OpenFile::Stage::RanOutIntoNext) {
    if (adoptPrepared()) return dropReady();
    letTheLastSoundPlayOut();
    closePipeline();
  }
  DeviceClose();
  swapInReady();  // with nothing open to close, the empty playbin makes way all the same
  std::string uri;
  FileLook look;
  try {
    uri = fileUri(FileName);
    // Only a regular file reaches GStreamer, whose source would wait in its
    // open for a FIFO's writer or a mount that does not answer.
    look = lookAtFile(FileName, options_.openTimeout);
  } catch (const EMCIDeviceError&) {
    openReady({}, {});  // what was made ready is not this
    throw;
  }
  if (openReady(uri, look)) return;
  std::string why = refusal(look);
  if (!why.empty()) throw EMCIDeviceError("cannot open \"" + FileName + "\": " + why);
  openUri(uri);
}

void GstMediaDevice::openUri(const std::string& uri) {
  pipe_->handover().expect();
  g_object_set(pipe_->playbin(), "uri", uri.c_str(), nullptr);
  pipe_->bus().reset();
  preroll();
  startFile(OpenFile::Stage::Open, uri, queryLengthMs(pipe_->playbin()).value_or(0));
  GstElement* playbin = pipe_->playbin();
  if (options_.picture != nullptr && hasPicture(playbin)) {
    file_.picture = true;
    options_.picture->open(FileName);
  }
  GstElement* sound = soundOnly(playbin) ? soundSinkOf(playbin) : nullptr;
  pipe_->handover().watch(sound);
  if (sound != nullptr) gst_object_unref(sound);
}

// Brings the new file to PAUSED, its first picture and sound ready to go.
// Throws, with nothing left open, when it does not get there in time.
void GstMediaDevice::preroll() {
  Preroll done = prerollWithin(*pipe_, options_.openTimeout, options_.audioSink.empty());
  if (done.why.empty()) return;
  if (done.renew) {
    file_ = OpenFile{};
    renewPipeline();
  } else {
    closePipeline();
  }
  throw EMCIDeviceError("cannot open \"" + FileName + "\": " + done.why);
}

void GstMediaDevice::DeviceClose() {
  if (!file_.open()) return;
  report_->cutShort();
  if (file_.stage == OpenFile::Stage::Open && pipe_->handover().state() == Handover::State::Held) {
    // Ran out into the prepared file, which the next open may name: the
    // entry's last sound plays on meanwhile.
    file_.stage = OpenFile::Stage::RanOutIntoNext;
    file_.mode = ModeNotReady;
    return;
  }
  if (ready_ && ready_->pipeline && !swapped_) return swapInReady();
  closePipeline();
}

// NULL stops every streaming thread and closes the sound stream and the video
// window; only then may the bus forget the old file. A streaming thread held
// in the kernel by a file system that does not answer keeps it from there:
// that playbin is given up, and the next file opens in a new one.
void GstMediaDevice::closePipeline() {
  const bool picture = std::exchange(file_, OpenFile{}).picture;
  pipe_->position().forget();  // the output makes a new sink for the next file
  pipe_->handover().drop();    // a held start would keep its thread from stopping
  if (pipe_->stopWithin(options_.openTimeout) == Pipeline::Change::NoAnswer) {
    renewPipeline();
  } else {
    pipe_->handover().forget();
    pipe_->bus().reset();
  }
  if (picture) options_.picture->close();  // no picture comes from the playbin now
}

// The playbin made at the start could be made again: GStreamer and the
// output were there. Should it fail all the same, the old one stays, given
// its chance to come back.
void GstMediaDevice::renewPipeline() {
  std::shared_ptr<Pipeline> fresh;
  try {
    fresh = makePipeline();
  } catch (const EMCIDeviceError&) {
    return;
  }
  Pipeline::giveUp(std::exchange(pipe_, std::move(fresh)));
}

// The file is tried away from this thread, and given to the hand-over only
// if it plays (see NextFileProbe); until the answer comes the hand-over waits.
void GstMediaDevice::DevicePrepare(const std::string& fileName) {
  uint64_t ticket = pipe_->handover().nextTicket();
  if (fileName.empty()) {
    pipe_->handover().prepare(ticket, {});
    return;
  }
  pipe_->probe().start(ticket, fileName);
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
  Handover& handover = pipe_->handover();
  PreparedFile prepared = handover.prepared();
  if (uri != prepared.uri || handover.state() != Handover::State::Held ||
      !soundOnly(pipe_->playbin()))
    return false;
  FileLook now = lookAtFile(FileName, options_.openTimeout);
  if (now.found != FileLook::Found::Regular || !(now.identity == prepared.identity)) return false;
  handover.expect();
  pipe_->bus().reset();
  // Its tags are there with the switch; its picture follows from the sink.
  pipe_->bus().seedTags(prepared.tags);
  int64_t held = handover.heldLengthNs();
  if (held < 0) held = prepared.lengthNs;
  startFile(OpenFile::Stage::Adopted, uri,
            held >= 0 ? static_cast<int32_t>(held / GST_MSECOND) : 0);
  return true;
}

}  // namespace media

// The media device on GStreamer: one playbin for the file that is open.
//
// Every operation runs on the user-interface thread, and so does all the work
// the device posts there. GStreamer's own threads reach the device only
// through the BusBridge, which files what they say and posts the rest; the
// completion report is always delivered from posted work, never from a call.
// The open's preroll and the close's stop, which may wait on the file system,
// are waited for no longer than the open time-out (see Pipeline).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "media/gst/file_trial.h"
#include "media/media_device.h"
#include "media/picture_output.h"

namespace media {

class CompletionReport;
class Pipeline;
enum class BusEvent;

struct GstMediaOptions {
  // A gst-launch description of the audio output, e.g. "fakesink sync=true".
  // Empty: the system's output (autoaudiosink), silent but real-time if none.
  std::string audioSink;
  // Where a video file's picture shows; it must outlive the device. None:
  // the picture goes to a clocked fakesink (for tests of sound and clock).
  PictureOutput* picture = nullptr;
  // How long DeviceOpen waits for the file to be ready to play, and a close
  // for the playbin to let it go.
  std::chrono::milliseconds openTimeout{5000};
};

class GstMediaDevice final : public MediaDevice {
 public:
  // post hands the completion report (and the bus's work) to the UI thread.
  // Throws EMCIDeviceError when GStreamer or its playbin is not available.
  explicit GstMediaDevice(PostFunction post, GstMediaOptions options = {});
  ~GstMediaDevice() override;
  GstMediaDevice(const GstMediaDevice&) = delete;
  GstMediaDevice& operator=(const GstMediaDevice&) = delete;

  void DeviceOpen() override;
  void DeviceClose() override;
  void DevicePlay() override;
  void DevicePause() override;
  void DeviceStop() override;
  void DeviceSeek(int32_t position) override;
  int32_t DevicePosition() override;
  int32_t DeviceLength() override;
  Mode DeviceMode() override;
  bool DeviceFailed() override { return file_.open() && file_.broken; }
  void DevicePrepare(const std::string& fileName) override;
  MediaTags DeviceTags() override;
  void DeviceTryFile(const std::string& fileName, std::function<void(bool)> answer) override;

 private:
  // Everything the device knows of one file, started and reset as a whole.
  struct OpenFile {
    enum class Stage {
      Closed,
      Open,
      // The prepared file, opened from the hand-over: its start is held at
      // the sink until it is played.
      Adopted,
      // The entry ran out into the prepared file, held at the sink: closed
      // in the engine's eyes while the playbin still plays its last sound.
      RanOutIntoNext,
    };
    Stage stage = Stage::Closed;
    Mode mode = ModeNotReady;
    uint64_t epoch = 0;  // bus work from before it belongs to an older file
    std::string uri;
    int32_t length = 0;
    int32_t lastPosition = 0;   // served when a query cannot answer
    bool parkedAtEnd = false;   // sought to the length: reads the length until played
    bool broken = false;        // failed while open: stopped, refuses to play
    std::string pictureBeside;  // cover.jpg or folder.jpg in the file's folder
    bool picture = false;       // shown by the picture output

    bool open() const { return stage == Stage::Open || stage == Stage::Adopted; }
  };

  std::shared_ptr<Pipeline> makePipeline();
  void swapInReady();
  bool openReady(const std::string& uri, const FileLook& look);
  void dropReady();
  void requireOpen() const;
  bool atEnd() const;
  void startFile(OpenFile::Stage stage, const std::string& uri, int32_t length);
  void preroll();
  void closePipeline();
  void renewPipeline();
  void pauseAndWait();
  bool seekAndWait(int32_t position);
  void onBusEvent(BusEvent event, uint64_t epoch);
  void ranOut(uint64_t epoch);
  void breakDown();
  void openUri(const std::string& uri);
  void handedOver(uint64_t epoch);
  bool adoptPrepared();
  void settleHandover();
  void failedHandover();
  void letTheLastSoundPlayOut();

  GstMediaOptions options_;
  PostFunction post_;
  std::unique_ptr<CompletionReport> report_;
  std::unique_ptr<FileTrials> trials_;
  // Work posted to the UI thread holds a weak reference: it does nothing once
  // the device is gone.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  // Replaced when a file system that does not answer keeps it from letting go.
  std::shared_ptr<Pipeline> pipe_;
  OpenFile file_;
  // The file the last try made ready, in a playbin of its own; once a close
  // has put that playbin in pipe_'s place, `swapped` (the next open's to take).
  std::optional<ReadyFile> ready_;
  bool swapped_ = false;
  uint64_t tries_ = 0;
};

}  // namespace media

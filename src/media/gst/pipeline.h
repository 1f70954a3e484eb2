// One playbin and everything that watches it: the bus, the position, the
// hand-over to the next entry and the try of the next file.
//
// The device keeps one for as long as the playbin answers. The state changes
// that may wait on the file system (the open's preroll, the close's NULL,
// which joins the streaming threads) run on a thread of their own, and the
// device waits for them only so long. A playbin whose source hangs in the
// kernel (a file on a mount whose server is gone) is then given up: the
// device makes a new one, and the old one is let go on its own thread
// whenever its threads come back.
#pragma once

#include <chrono>
#include <memory>

#include "media/gst/bus_bridge.h"

typedef struct _GstElement GstElement;

namespace media {

class Handover;
class NextFileProbe;
class PictureFeed;
class PositionSource;
struct GstMediaOptions;

class Pipeline : public std::enable_shared_from_this<Pipeline> {
 public:
  enum class Change { Done, Async, Failed, NoAnswer };

  // handler gets what the bus says; bus work posted after the pipeline is
  // given up or gone never reaches it. Throws EMCIDeviceError when GStreamer
  // has no playbin or the audio output does not parse.
  // `held`: its pictures are not shown until showPictures (a file made ready ahead).
  Pipeline(const GstMediaOptions& options, PostFunction post, BusBridge::Handler handler,
           bool held = false);
  // Stops every streaming thread first: call it where a wait is harmless.
  ~Pipeline();
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;

  GstElement* playbin() const { return playbin_; }
  BusBridge& bus() { return *bus_; }
  PositionSource& position() { return *position_; }
  Handover& handover() { return *handover_; }
  NextFileProbe& probe() { return *probe_; }

  // The state changes that may wait on the file system, each on a thread of
  // its own: NoAnswer when it has not come back within bound (the thread
  // goes on with it, and keeps the pipeline while it does).
  void showPictures();
  Change pauseWithin(std::chrono::milliseconds bound);
  Change stopWithin(std::chrono::milliseconds bound);
  // The device has done with it: its bus work is dropped from now on, and it
  // goes to NULL and is let go on a thread of its own.
  static void giveUp(std::shared_ptr<Pipeline> pipeline);

 private:
  GstElement* playbin_ = nullptr;
  std::shared_ptr<int> current_ = std::make_shared<int>(0);  // bus work checks it
  std::unique_ptr<BusBridge> bus_;
  std::unique_ptr<PositionSource> position_;
  std::unique_ptr<Handover> handover_;
  std::unique_ptr<NextFileProbe> probe_;
  std::shared_ptr<PictureFeed> pictures_;  // none where pictures are dropped
};

}  // namespace media

// The video sink: the picture, which the playbin converts to square 32-bit
// pixels, handed frame by frame at its time on the clock (the first one at
// preroll) to the program's PictureOutput, on the streaming thread.
//
// A playbin given up on a file system that does not answer may keep its
// streaming threads beyond the output's life: disconnect() stops the frames
// for good, and the sink keeps the feed alive for as long as it may call it.
#pragma once

#include <memory>
#include <mutex>

#include "media/picture_output.h"

typedef struct _GstElement GstElement;

namespace media {

class PictureFeed : public std::enable_shared_from_this<PictureFeed> {
 public:
  // A feed made `held` hands no frame over until shown: a file made ready
  // ahead must not show its picture over the one that plays.
  PictureFeed(PictureOutput& output, bool held) : output_(&output), held_(held) {}

  // A new sink bin (floating) that feeds the output.
  GstElement* makeSink();
  void disconnect();
  void show();
  void deliver(const uint8_t* pixels, int width, int height, int stride);

 private:
  std::mutex mutex_;  // held while a frame is handed over, and by disconnect
  PictureOutput* output_;
  bool held_;
};

}  // namespace media

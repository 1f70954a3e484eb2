// Where the picture of a video entry is shown: a window of the program's own,
// so that it carries the entry's name and the program's identity (the title,
// the Wayland app id, the X11 class) on whatever window system the player
// runs, and lives exactly as long as the entry is open.
#pragma once

#include <cstdint>
#include <string>

namespace media {

class PictureOutput {
 public:
  virtual ~PictureOutput() = default;

  // On the user-interface thread: a file with a picture has opened (its
  // first picture has been handed over already), or the open file closed.
  virtual void open(const std::string& fileName) = 0;
  virtual void close() = 0;

  // From a streaming thread, at the picture's time: the picture to show now,
  // 32-bit pixels (bytes blue, green, red, unused), square, row after row,
  // `stride` bytes apart. Copied before it returns.
  virtual void frame(const uint8_t* pixels, int width, int height, int stride) = 0;
};

}  // namespace media

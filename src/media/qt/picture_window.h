// The picture of a video entry in a window of the program's own: titled
// with the entry's name and the program's, with the same app id (Wayland)
// and class (X11) as the player, so a desktop groups the two; shown when a
// file with a picture opens and hidden when it closes, on any window system
// Qt runs on.
//
// Frames come from a streaming thread: the latest is kept under a lock and
// the window repaints once for however many arrive before the
// user-interface thread gets to it. The window is made at the first open.
#pragma once

#include <QImage>
#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "media/picture_output.h"

namespace media::qt {

class PictureView;

class PictureWindow final : public PictureOutput {
 public:
  // titleFor gives the window's title for the open file's name.
  explicit PictureWindow(std::function<std::string(const std::string&)> titleFor);
  ~PictureWindow() override;
  PictureWindow(const PictureWindow&) = delete;
  PictureWindow& operator=(const PictureWindow&) = delete;

  void open(const std::string& fileName) override;
  void close() override;
  void frame(const uint8_t* pixels, int width, int height, int stride) override;

 private:
  void showLatest();

  std::function<std::string(const std::string&)> titleFor_;
  std::unique_ptr<PictureView> view_;
  QObject uiThread_;  // posted repaints are dropped with it
  std::mutex mutex_;  // guards latest_
  QImage latest_;
  std::atomic<bool> repaintPosted_{false};
  bool open_ = false;
};

}  // namespace media::qt

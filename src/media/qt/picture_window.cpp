/*
 * Shows video frames in a top-level Qt window of its own. frame() runs on a streaming thread: it
 * copies each picture into latest_ under mutex_, and posts at most one repaint at a time through
 * the atomic repaintPosted_ flag. showLatest then runs on the thread that owns uiThread_. open()
 * creates the view on first use, sets its title through titleFor_ and sizes it to the latest
 * picture. close() hides the view and clears the stored picture; open_ stops any repaint already
 * posted from showing a frame once the file is closed.
 */
#include "media/qt/picture_window.h"

#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <cstring>
#include <utility>

namespace media::qt {

// Draws the picture as large as the window allows, its shape kept, on black.
class PictureView : public QWidget {
 public:
  // A top-level window; every paint fills the whole rectangle, so it is marked opaque.
  PictureView() : QWidget(nullptr, Qt::Window) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(32, 32);
  }
  void setPicture(QImage picture) {
    picture_ = std::move(picture);
    update();
  }
  QSize pictureSize() const { return picture_.size(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (picture_.isNull()) return;
    // Scaled to fit and centred: a 1920×1080 picture in an 800×600 window becomes 800×450, drawn
    // 75 pixels down.
    QSize shown = picture_.size().scaled(size(), Qt::KeepAspectRatio);
    QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture_);
  }

 private:
  QImage picture_;
};

PictureWindow::PictureWindow(std::function<std::string(const std::string&)> titleFor)
    : titleFor_(std::move(titleFor)) {}

PictureWindow::~PictureWindow() = default;

void PictureWindow::open(const std::string& fileName) {
  if (!view_) view_ = std::make_unique<PictureView>();
  const std::string title = titleFor_(fileName);
  view_->setWindowTitle(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
  open_ = true;
  QImage first;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    first = latest_;
  }
  // The window takes the picture's own size: the first picture came with the open.
  if (!first.isNull()) view_->resize(first.size());
  view_->setPicture(std::move(first));
  view_->show();
}

void PictureWindow::close() {
  open_ = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    latest_ = QImage();
  }
  if (view_) {
    view_->hide();
    view_->setPicture(QImage());
  }
}

void PictureWindow::frame(const uint8_t* pixels, int width, int height, int stride) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The image is reallocated only when the frame size changes.
    if (latest_.width() != width || latest_.height() != height)
      latest_ = QImage(width, height, QImage::Format_RGB32);
    // Rows are copied one at a time because `stride` may be larger than width × 4.
    for (int y = 0; y < height; ++y)
      std::memcpy(latest_.scanLine(y), pixels + static_cast<ptrdiff_t>(y) * stride,
                  static_cast<size_t>(width) * 4);
  }
  // Only the first frame since the last showLatest posts a repaint; later frames just replace
  // latest_.
  if (!repaintPosted_.exchange(true))
    QMetaObject::invokeMethod(
        &uiThread_, [this] { showLatest(); }, Qt::QueuedConnection);
}

void PictureWindow::showLatest() {
  // Cleared before the copy is taken, so a frame that arrives during the copy posts a fresh
  // repaint.
  repaintPosted_ = false;
  if (!open_ || !view_) return;
  QImage latest;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    latest = latest_;  // shared until the next frame writes it
  }
  view_->setPicture(std::move(latest));
}

}  // namespace media::qt

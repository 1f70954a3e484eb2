#include "forms/qt/image_store.h"

#include <QFile>

#include "forms/qt/jpeg_image.h"

namespace forms::qt {

const QImage& ImageStore::image(const std::string& name) {
  auto found = images_.find(name);
  if (found != images_.end()) return found->second;
  QFile file(QString::fromStdString(":/" + name));
  QImage decoded;
  if (file.open(QIODevice::ReadOnly)) {
    QByteArray bytes = file.readAll();
    decoded = name.ends_with(".jpg") ? decodeJpeg(bytes) : QImage::fromData(bytes);
  }
  return images_.emplace(name, std::move(decoded)).first->second;
}

const QImage& ImageStore::icon(int index) {
  char name[32];
  std::snprintf(name, sizeof name, "icons/icon%02d.png", index);
  return image(name);
}

}  // namespace forms::qt

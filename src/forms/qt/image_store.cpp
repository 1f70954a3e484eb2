/*
 * Caches decoded resource images under their scaled names. On dense screens the 2x variant is
 * tried first, and the 1x one is the fallback.
 */
#include "forms/qt/image_store.h"

#include <QFile>

#include "forms/qt/jpeg_image.h"

namespace forms::qt {
namespace {

// "skin/header.jpg" drawn at 2x is "skin/header@2x.jpg", the name Qt itself
// looks for.
std::string scaledName(const std::string& name, int scale) {
  if (scale == 1) return name;
  const size_t dot = name.rfind('.');
  const size_t stem = dot == std::string::npos ? name.size() : dot;
  return name.substr(0, stem) + "@" + std::to_string(scale) + "x" + name.substr(stem);
}

}  // namespace

const QImage& ImageStore::image(const std::string& name, qreal devicePixelRatio) {
  if (devicePixelRatio > 1) {
    const QImage& sharp = decoded(name, 2);
    if (!sharp.isNull()) return sharp;
  }
  return decoded(name, 1);
}

const QImage& ImageStore::icon(int index, qreal devicePixelRatio) {
  char name[32];
  // Index 7 gives "icons/icon07.png"; wider indexes print in full.
  std::snprintf(name, sizeof name, "icons/icon%02d.png", index);
  return image(name, devicePixelRatio);
}

const QImage& ImageStore::decoded(const std::string& name, int scale) {
  const std::string resource = scaledName(name, scale);
  auto found = images_.find(resource);
  if (found != images_.end()) return found->second;
  QFile file(QString::fromStdString(":/" + resource));
  QImage image;
  if (file.open(QIODevice::ReadOnly)) {
    QByteArray bytes = file.readAll();
    image = name.ends_with(".jpg") ? decodeJpeg(bytes) : QImage::fromData(bytes);
    image.setDevicePixelRatio(scale);
  }
  // A missing or undecodable resource is cached as a null image too, so it is only looked up once.
  return images_.emplace(resource, std::move(image)).first->second;
}

}  // namespace forms::qt

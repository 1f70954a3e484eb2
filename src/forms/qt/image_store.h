#pragma once

#include <QImage>
#include <string>
#include <unordered_map>

namespace forms::qt {

// The program's pictures, by resource name ("skin/header.jpg"), each decoded
// on first use. Beside most 1x pictures lies one drawn at twice the size
// ("skin/header@2x.jpg"); it is decoded only once a window with a device
// pixel ratio above 1 asks for it, so a screen at ratio 1 never pays for it.
class ImageStore {
 public:
  // The picture to draw at the given device pixel ratio: above 1 the 2x one
  // (with a device pixel ratio of 2, so it covers the same window pixels),
  // where there is one; else the 1x one.
  const QImage& image(const std::string& name, qreal devicePixelRatio = 1);
  // The 16x16 command icons, "icons/iconNN.png".
  const QImage& icon(int index, qreal devicePixelRatio = 1);

 private:
  const QImage& decoded(const std::string& name, int scale);

  std::unordered_map<std::string, QImage> images_;
};

}  // namespace forms::qt

#pragma once

#include <QImage>
#include <string>
#include <unordered_map>

namespace forms::qt {

// The program's pictures, by resource name ("skin/header.jpg"), decoded once.
class ImageStore {
 public:
  const QImage& image(const std::string& name);
  const QImage& icon(int index);  // the 16x16 command icons, "icons/iconNN.png"

 private:
  std::unordered_map<std::string, QImage> images_;
};

}  // namespace forms::qt

#pragma once

#include <QByteArray>
#include <QImage>

namespace forms::qt {

// Decodes a JPEG with libjpeg; a null image when the bytes are not one.
QImage decodeJpeg(const QByteArray& bytes);

}  // namespace forms::qt

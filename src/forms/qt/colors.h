/*
 * Unpacks 0xRRGGBB into an opaque QColor, ignoring the top byte.
 */
#pragma once

#include <QColor>
#include <cstdint>

namespace forms::qt {

inline QColor toQColor(uint32_t rgb) {
  return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

}  // namespace forms::qt

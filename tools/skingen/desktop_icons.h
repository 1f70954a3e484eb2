// The application icon for desktops: the hicolor theme's sizes, each drawn
// at its own size so that small ones stay crisp instead of blurred copies
// of a large one.
#pragma once

#include <QImage>
#include <QString>

#include <vector>

namespace skingen {

inline constexpr int kDesktopIconSizes[] = {16, 32, 48, 64, 128, 256};

// The emblem in its steel ring at `size` by `size` pixels, in full colour.
QImage paintDesktopIcon(int size);

// Writes RESOURCES_DIR/hicolor/NxN/apps/orvane.png for every size.
bool writeDesktopIcons(const QString& resources, QString* error);

}  // namespace skingen

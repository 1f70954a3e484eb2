#include "desktop_icons.h"

#include <QDir>
#include <QPainter>

#include <algorithm>

#include "art.h"

namespace skingen {

QImage paintDesktopIcon(int size) {
  QImage icon(size, size, QImage::Format_ARGB32);
  icon.fill(Qt::transparent);
  QPainter p(&icon);
  p.setRenderHint(QPainter::Antialiasing);
  // The ring's outline stays one pixel wide up to 32 pixels and grows with
  // the icon above; the emblem sits on whole pixels so its edge is sharp.
  const qreal pen = std::max(1, size / 32);
  p.setPen(QPen(QColor(0x34, 0x44, 0x5e), pen));
  p.setBrush(verticalGradient(pen, size - pen,
                              {{0.0, QColor(0xf4, 0xf7, 0xfb)},
                               {0.5, QColor(0xb8, 0xc4, 0xd4)},
                               {1.0, QColor(0x6a, 0x78, 0x90)}}));
  p.drawEllipse(QRectF(pen / 2, pen / 2, size - pen, size - pen));
  const int inset = std::max(2, size * 3 / 32);
  paintEmblem(p, QRectF(inset, inset, size - 2 * inset, size - 2 * inset));
  return icon;
}

bool writeDesktopIcons(const QString& resources, QString* error) {
  for (int size : kDesktopIconSizes) {
    const QString folder = resources + QString("/hicolor/%1x%1/apps").arg(size);
    const QString path = folder + "/orvane.png";
    if (!QDir().mkpath(folder) || !paintDesktopIcon(size).save(path, "PNG")) {
      *error = "cannot write " + path;
      return false;
    }
  }
  return true;
}

}  // namespace skingen

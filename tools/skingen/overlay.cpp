// Debugging views, never shipped: each picture enlarged with its hot zones outlined, and a
// mock of the main window with the program's own labels, knobs and list box laid on top.
#include <QDir>
#include <QFontMetricsF>

#include "pictures.h"
#include "zones.h"

namespace skingen {

namespace {

// Enlargement for the zone views and the header close-up.
constexpr int kScale = 3;

// FastTransformation is nearest-neighbour, so each source pixel becomes a sharp square: a 340x142
// header at scale 3 becomes 1020x426.
QImage enlarged(const QImage& img, int scale) {
  return img.convertToFormat(QImage::Format_RGB32)
      .scaled(img.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// Taking the array by reference lets head::all, panel::all and instr::all be passed with their
// counts known.
template <size_t N>
QImage zonesOver(const QImage& picture, const Zone (&zones)[N], QPoint origin) {
  QImage out = enlarged(picture, kScale);
  QPainter p(&out);
  QFont f = sans(9);
  p.setFont(f);
  for (const Zone& z : zones) {
    // Zones are in window pixels; inPicture shifts them by the picture's origin (0,142 for the
    // panel) before they are scaled up.
    const QRect r = inPicture(z.rect, origin);
    const QRect big(r.topLeft() * kScale, r.size() * kScale);
    p.setPen(QPen(QColor(255, 0, 0, 220), 1));
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen draws one pixel past a QRect's right and bottom, so shrinking by one keeps
    // the outline on the zone's own enlarged pixels.
    p.drawRect(big.adjusted(0, 0, -1, -1));
    p.setPen(QColor(255, 0, 200));
    // The name goes just under the zone's bottom-left corner.
    p.drawText(big.bottomLeft() + QPoint(2, 10), z.name);
  }
  return out;
}

// What the program draws over the pictures, as it does it: no backgrounds, navy bold text
// centred at the top of each label's box.
void drawLabel(QPainter& p, const QRect& box, const QString& text, int pixelSize) {
  QFont f = sansBold(pixelSize);
  p.setFont(f);
  p.setPen(QColor(0, 0, 128));
  // Font and pen are set before save, so they outlast restore; only the clip is undone.
  p.save();
  p.setClipRect(box);
  const QFontMetricsF fm(f);
  // Text wider than the box gets a negative offset and is clipped on both sides, the way the
  // window's labels overflow.
  const qreal x = box.left() + (box.width() - fm.horizontalAdvance(text)) / 2;
  // A baseline at top plus ascent puts the top of the text against the top of the box.
  p.drawText(QPointF(x, box.top() + fm.ascent()), text);
  p.restore();
}

QImage windowMock(const QImage& header, const QImage& panel, const QImage& knob) {
  // 567 rows are the 142-row header plus the 425-row panel beneath it.
  QImage out(340, 567, QImage::Format_RGB32);
  out.fill(QColor(0xd4, 0xd0, 0xc8));
  QPainter p(&out);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.drawImage(0, 0, header);
  p.drawImage(panel::kOrigin, panel);
  drawLabel(p, head::namefile.rect, "Queen - Bohemian Rhapsody", 13);
  drawLabel(p, head::status.rect, "Playing", 15);
  drawLabel(p, head::repeatim.rect, "*", 21);
  // Both offsets stay inside the knobs' travel (seek 98..257, volume 184..255), so each knob is
  // shown part-way along its bar.
  p.drawImage(head::kSeekKnobMinLeft + 60, head::kSeekKnobTop, knob);
  p.drawImage(head::kVolumeKnobMinLeft + 50, head::kVolumeKnobTop, knob);
  const QRect list = panel::list.rect;
  p.fillRect(list, palette::kMoneyGreen);
  bevel(p, list, QColor(0x80, 0x80, 0x80), QColor(0xff, 0xff, 0xff));
  bevel(p, list.adjusted(1, 1, -1, -1), QColor(0x40, 0x40, 0x40), QColor(0xd4, 0xd0, 0xc8));
  p.setFont(sans(11));
  p.setPen(QColor(0, 128, 128));
  const char* lines[] = {"1. Bohemian Rhapsody", "2. Hotel California", "3. Wish You Were Here"};
  for (int i = 0; i < 3; ++i) p.drawText(list.left() + 4, list.top() + 14 + i * 13, lines[i]);
  return out;
}

// The icons enlarged on a chequered ground (so their clear pixels show), each also at its
// real size on a menu-grey ground.
QImage iconSheet(const std::vector<QImage>& icons, const QImage& appIcon) {
  // Each cell is a 16x16 icon enlarged 8 times (128) plus a 12-pixel gap, giving 140.
  constexpr int kBig = 8, kCell = 16 * kBig + 12;
  // Seven cells across fit the fourteen icons in two rows; the app icon's 192-pixel view sits to
  // their right, and the bottom 40 rows hold the real-size strip.
  QImage out(kCell * 7 + 32 * 6 + 12, kCell * 2 + 40, QImage::Format_RGB32);
  out.fill(QColor(0xe8, 0xe8, 0xe8));
  QPainter p(&out);
  auto chequer = [&](const QRect& r) {
    for (int y = r.top(); y < r.bottom(); y += 8) {
      for (int x = r.left(); x < r.right(); x += 8) {
        // The parity of a square's column and row index alternates grey and white.
        p.fillRect(QRect(x, y, 8, 8), ((x - r.left()) / 8 + (y - r.top()) / 8) % 2
                                          ? QColor(0xcc, 0xcc, 0xcc)
                                          : QColor(0xff, 0xff, 0xff));
      }
    }
  };
  for (size_t i = 0; i < icons.size(); ++i) {
    const QPoint at(int(i % 7) * kCell + 6, int(i / 7) * kCell + 6);
    chequer(QRect(at, QSize(16 * kBig, 16 * kBig)));
    p.drawImage(
        at, icons[i].scaled(16 * kBig, 16 * kBig, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    // Real-size copies go in one row below the two enlarged rows, 20 pixels apart.
    p.drawImage(int(i) * 20 + 6, kCell * 2 + 12, icons[i]);
  }
  const QPoint at(7 * kCell + 6, 6);
  chequer(QRect(at, QSize(32 * 6, 32 * 6)));
  p.drawImage(at, appIcon.convertToFormat(QImage::Format_ARGB32)
                      .scaled(32 * 6, 32 * 6, Qt::IgnoreAspectRatio, Qt::FastTransformation));
  p.drawImage(7 * kCell, kCell * 2 + 4, appIcon.convertToFormat(QImage::Format_ARGB32));
  return out;
}

}  // namespace

void writeOverlays(const QString& dir, const QImage& header, const QImage& panel,
                   const QImage& knob, const QImage& instruction, const std::vector<QImage>& icons,
                   const QImage& appIcon) {
  QDir().mkpath(dir);
  zonesOver(header, head::all, QPoint(0, 0)).save(dir + "/header-zones.png");
  zonesOver(panel, panel::all, panel::kOrigin).save(dir + "/panel-zones.png");
  zonesOver(instruction, instr::all, instr::kOrigin).save(dir + "/instruction-zones.png");
  const QImage mock = windowMock(header, panel, knob);
  enlarged(mock, 2).save(dir + "/window.png");
  // The top 340x142 of the mock is the header, enlarged for a closer look at its labels and knobs.
  enlarged(mock.copy(0, 0, 340, 142), kScale).save(dir + "/window-header.png");
  enlarged(instruction, 2).save(dir + "/instruction.png");
  enlarged(knob, 12).save(dir + "/knob.png");
  iconSheet(icons, appIcon).save(dir + "/icons.png");
}

}  // namespace skingen

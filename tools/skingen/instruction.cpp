// The instruction picture: the finished header on a plain blue ground, each control named
// by a caption with a pointer line that ends in a dot on the control.
#include <QFontMetricsF>

#include "pictures.h"
#include "zones.h"

namespace skingen {

namespace {

using namespace palette;

const QColor kGround{0x23, 0x4f, 0x9c};
const QColor kLine{0xff, 0xe4, 0x5c};
const QColor kCaption{0xff, 0xff, 0xff};

// Where the header lies in the picture: in the middle.
const QPoint kHeaderAt{(instr::kSize.width() - head::kSize.width()) / 2,
                       (instr::kSize.height() - head::kSize.height()) / 2};

QPointF onHeader(qreal x, qreal y) {
  return QPointF(kHeaderAt) + QPointF(x, y);
}

struct Callout {
  QString caption;
  QPointF captionAt;           // picture coordinates of the caption's anchor
  Qt::Alignment align;         // which side of the caption the anchor is on
  std::vector<QPointF> route;  // from the caption to the control; the last point is the dot
};

QRectF captionBox(const QFont& font, const Callout& c) {
  QFontMetricsF fm(font);
  const qreal w = fm.horizontalAdvance(c.caption), h = fm.capHeight();
  qreal left = c.captionAt.x() - w / 2;
  if (c.align & Qt::AlignLeft) left = c.captionAt.x();
  if (c.align & Qt::AlignRight) left = c.captionAt.x() - w;
  return QRectF(left, c.captionAt.y() - h / 2, w, h);
}

std::vector<Callout> callouts() {
  const Qt::Alignment centre = Qt::AlignHCenter, left = Qt::AlignLeft, right = Qt::AlignRight;
  const qreal top = kHeaderAt.y(), bottom = kHeaderAt.y() + head::kSize.height();
  const qreal leftEdge = kHeaderAt.x(), rightEdge = kHeaderAt.x() + head::kSize.width();
  const qreal rightColumn = rightEdge + 14, leftColumn = leftEdge - 12;
  return {
      // Along the top bar, the captions in two staggered rows; the dots stop just above
      // the words and marks so as not to hide them.
      {"Head menu", {onHeader(60, 0).x(), top - 22}, centre, {onHeader(60, -16), onHeader(60, 1)}},
      {"Options menu",
       {onHeader(149, 0).x(), top - 48},
       centre,
       {onHeader(149, -42), onHeader(149, 1)}},
      {"About menu",
       {onHeader(225, 0).x(), top - 22},
       centre,
       {onHeader(225, -16), onHeader(225, 1)}},
      {"Minimise",
       {onHeader(304, 0).x(), top - 48},
       centre,
       {onHeader(304, -42), onHeader(304, 0.5)}},
      {"Close program",
       {rightColumn, top - 22},
       left,
       {{rightColumn - 5, top - 22}, onHeader(325, -22), onHeader(325, 0.5)}},
      // Down the right side.
      {"Track name",
       {rightColumn, onHeader(0, 48).y()},
       left,
       {{rightColumn - 5, onHeader(0, 48).y()}, onHeader(300, 48)}},
      {"Play",
       {rightColumn, onHeader(0, 87).y()},
       left,
       {{rightColumn - 5, onHeader(0, 87).y()}, onHeader(333, 87)}},
      {"Pause",
       {rightColumn, onHeader(0, 107).y()},
       left,
       {{rightColumn - 5, onHeader(0, 107).y()}, onHeader(334, 107)}},
      {"Stop",
       {rightColumn, onHeader(0, 126.5).y()},
       left,
       {{rightColumn - 5, onHeader(0, 126.5).y()}, onHeader(333, 126.5)}},
      // Down the left side.
      {"Repeat on/off",
       {leftColumn, onHeader(0, 96).y()},
       right,
       {{leftColumn + 5, onHeader(0, 96).y()}, onHeader(30, 96), onHeader(30, 109)}},
      {"Repeat indicator",
       {leftColumn, onHeader(0, 114).y()},
       right,
       {{leftColumn + 5, onHeader(0, 114).y()}, onHeader(9, 114)}},
      {"Show playlist",
       {leftColumn, onHeader(0, 131).y()},
       right,
       {{leftColumn + 5, onHeader(0, 131).y()}, onHeader(9, 131)}},
      {"Status indicator",
       {leftColumn, bottom + 12},
       right,
       {{leftColumn + 5, bottom + 12}, onHeader(92, 154), onHeader(92, 106)}},
      // Under the header.
      {"Previous track",
       {onHeader(128, 0).x(), bottom + 26},
       centre,
       {onHeader(128, 162), onHeader(128, 119)}},
      {"Positioner",
       {onHeader(181, 0).x(), bottom + 48},
       centre,
       {onHeader(181, 184), onHeader(181, 132)}},
      {"Next track",
       {onHeader(232, 0).x(), bottom + 26},
       centre,
       {onHeader(232, 162), onHeader(232, 119)}},
  };
}

void paintPointer(QPainter& p, const std::vector<QPointF>& route) {
  QPainterPath path;
  path.moveTo(route.front());
  for (size_t i = 1; i < route.size(); ++i) path.lineTo(route[i]);
  // A dark edge keeps the line legible over the steel as well as over the blue.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0x08, 0x14, 0x38, 170), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(path);
  p.setPen(QPen(kLine, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(path);
  p.setPen(QPen(QColor(0x08, 0x14, 0x38), 1));
  p.setBrush(kLine);
  p.drawEllipse(route.back(), 2.5, 2.5);
}

void paintCloseHelp(QImage& img, PlacementLog& log) {
  const QRect closeZone = inPicture(instr::closebut.rect, instr::kOrigin);
  const QRect helpZone = inPicture(instr::helpbut.rect, instr::kOrigin);
  {
    QPainter p(&img);
    buttonFace(p, QRectF(closeZone), 4);
    buttonFace(p, QRectF(helpZone), 4);
  }
  const TextStyle style{QBrush(kNavy), std::nullopt, {}, QColor(255, 255, 255, 170), QPoint(0, 1)};
  stampInZone(img, "Close", closeZone, textInk("Close", sansBold(11)), style, log);
  stampInZone(img, "Help", helpZone, textInk("Help", sansBold(11)), style, log);
}

void paintTitle(QImage& img, PlacementLog& log) {
  const QFont f = serifBoldItalic(18);
  TextStyle style{QBrush(kCaption), QColor(0x08, 0x14, 0x38, 160), QPoint(1, 1), std::nullopt, {}};
  const qreal cap = QFontMetricsF(f).capHeight();
  style.fill =
      verticalGradient(-cap, 0, {{0.0, QColor(0xff, 0xff, 0xff)}, {1.0, QColor(0xb8, 0xd4, 0xff)}});
  stampInZone(img, "title", QRect(6, 6, 100, 26), rowInk({emblemInk(16), textInk("Orvane", f)}, 6),
              style, log);
}

}  // namespace

QImage paintInstruction(int scale, PlacementLog& log) {
  // The volume bar is not among the controls this picture explains.
  const QImage header = paintHeader(scale, log, VolumeBar::kLeftOut);
  QImage img = canvas(instr::kSize, scale);
  img.fill(kGround);
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A soft shadow lifts the header off the ground.
    for (int i = 4; i >= 1; --i) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0x06, 0x12, 0x34, 34));
      p.drawRoundedRect(
          QRectF(QRect(kHeaderAt, head::kSize)).translated(2, 2).adjusted(-i, -i, i, i), i + 1,
          i + 1);
    }
    p.drawImage(kHeaderAt, header);
    const QFont font = sansBold(11);
    for (const Callout& c : callouts()) paintPointer(p, c.route);
    p.end();
    for (const Callout& c : callouts()) {
      const QRectF box = captionBox(font, c);
      const TextStyle style{
          QBrush(kCaption), QColor(0x06, 0x12, 0x34, 170), QPoint(1, 1), std::nullopt, {}};
      stampInZone(img, c.caption, box.toAlignedRect().adjusted(-2, -3, 2, 4),
                  textInk(c.caption, font), style, log, box.center().y());
    }
  }
  paintTitle(img, log);
  paintCloseHelp(img, log);
  return img;
}

}  // namespace skingen

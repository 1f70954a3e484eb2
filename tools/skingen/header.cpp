// The header picture and the knob. The header is a brushed steel plate under a navy top
// bar; the program lays its hot zones, its three labels and the two knobs over it.
#include <QFontMetricsF>
#include <QPainterPathStroker>
#include <QTransform>

#include <cmath>

#include "pictures.h"
#include "zones.h"

namespace skingen {

namespace {

using namespace palette;

constexpr int kBarHeight = 21;  // rows 0..20 are the top bar, 21 its dark lower edge

const TextStyle kBarWord{QBrush(kWordLight), kNavyDeep, QPoint(1, 1), std::nullopt, {}};
const TextStyle kBodyWord{
    QBrush(kNavy), std::nullopt, {}, QColor(255, 255, 255, 190), QPoint(0, 1)};

QPainterPath triangle(QPointF a, QPointF b, QPointF c) {
  QPainterPath path;
  path.moveTo(a);
  path.lineTo(b);
  path.lineTo(c);
  path.closeSubpath();
  return path;
}

// A menu word with a small drop mark after it, telling that a menu opens there.
Ink menuWordInk(const QString& word) {
  const Ink drop = shapeInk(triangle({0, 2}, {6, 2}, {3, 5.5}), 6, 6);
  return rowInk({textInk(word, sansBold(11)), drop}, 3);
}

void paintBody(QImage& img) {
  const QSize size = windowRect(img).size();
  {
    QPainter p(&img);
    p.fillRect(windowRect(img),
               verticalGradient(kBarHeight, size.height(),
                                {{0.0, kSteelLight}, {0.55, kSteel}, {1.0, kSteelDark}}));
  }
  brushedGrain(img, QRect(0, kBarHeight + 1, size.width(), size.height()), 3, 7);
  QPainter p(&img);
  // The plate's own edges: lit on the left, in shade on the right and at the bottom.
  bevel(p, QRect(0, kBarHeight + 1, size.width(), size.height() - kBarHeight - 1), kHighlight,
        kEdgeDark);
  bevel(p, QRect(1, kBarHeight + 2, size.width() - 2, size.height() - kBarHeight - 3),
        QColor(255, 255, 255, 90), QColor(0x4c, 0x5b, 0x72, 90));
}

void paintTopBar(QImage& img) {
  const QSize size = windowRect(img).size();
  QPainter p(&img);
  const QRect bar(0, 0, size.width(), kBarHeight);
  p.fillRect(
      bar,
      verticalGradient(
          0, kBarHeight,
          {{0.0, kBarTop}, {0.48, QColor(0x2c, 0x50, 0xa2)}, {0.52, kBarMid}, {1.0, kBarBottom}}));
  p.fillRect(QRect(0, 0, size.width(), 1), QColor(0x8c, 0xac, 0xe8));
  p.fillRect(QRect(0, kBarHeight, size.width(), 1), kNavyDeep);
  p.fillRect(QRect(0, 0, 1, kBarHeight), QColor(0x7c, 0x9c, 0xdc));
  p.fillRect(QRect(size.width() - 1, 0, 1, kBarHeight), QColor(0x0c, 0x1c, 0x48));
  // Engraved dividers between the name and the two menus.
  for (int x : {109, 189}) {
    p.fillRect(QRect(x, 4, 1, 13), QColor(0x0a, 0x18, 0x40));
    p.fillRect(QRect(x + 1, 4, 1, 13), QColor(0x6c, 0x90, 0xd8));
  }
}

void paintTopBarWords(QImage& img, PlacementLog& log) {
  // The name, in a serif italic with the emblem before it; a soft gradient from white to
  // ice blue gives it the look of a badge.
  const QFont nameFont = serifBoldItalic(17);
  const qreal cap = QFontMetricsF(nameFont).capHeight();
  TextStyle nameStyle = kBarWord;
  nameStyle.fill =
      verticalGradient(-cap, 0, {{0.0, QColor(0xff, 0xff, 0xff)}, {1.0, QColor(0xb8, 0xd4, 0xff)}});
  stampInZone(img, "name over menu", head::menu.rect,
              rowInk({emblemInk(13), textInk("Orvane", nameFont)}, 5), nameStyle, log);

  TextStyle menuStyle = kBarWord;
  stampInZone(img, "Options", head::optionsmnu.rect, menuWordInk("Options"), menuStyle, log);
  stampInZone(img, "About", head::abomnu.rect, menuWordInk("About"), menuStyle, log);
}

void paintWindowButtons(QImage& img, PlacementLog& log) {
  const QRectF minFace(297, 2, 15, 13), exitFace(318, 2, 15, 13);
  {
    QPainter p(&img);
    buttonFace(p, minFace, 2.5);
    buttonFace(p, exitFace, 2.5);
  }
  const TextStyle mark{QBrush(kNavy), std::nullopt, {}, std::nullopt, {}};
  QPainterPath bar;
  bar.addRect(QRectF(0, 5, 7, 2));
  stampInZone(img, "minimise mark", head::minbut.rect, shapeInk(bar, 7, 8), mark, log,
              minFace.center().y());
  QPainterPath cross;
  const qreal s = 7;
  QPainterPathStroker stroker;
  stroker.setWidth(2);
  stroker.setCapStyle(Qt::FlatCap);
  QPainterPath lines;
  lines.moveTo(0, 0);
  lines.lineTo(s, s);
  lines.moveTo(s, 0);
  lines.lineTo(0, s);
  cross = stroker.createStroke(lines).simplified().translated(0.7, 0.7);
  stampInZone(img, "close cross", head::exitbut.rect, shapeInk(cross, s + 1.4, s + 1.4), mark, log,
              exitFace.center().y());
}

// A window cut into the plate: a dark inner shade at the top that gives way to the lit
// cyan glass the text is read on.
void paintDisplay(QImage& img, const QRect& outer, bool deep) {
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  bevel(p, outer, QColor(0x6a, 0x78, 0x8e), kHighlight);
  const QRect face = outer.adjusted(1, 1, -1, -1);
  const qreal shade = deep ? 0.2 : 0.16;
  p.fillRect(face, verticalGradient(face.top(), face.bottom() + 1,
                                    {{0.0, kCyanDeep},
                                     {shade * 0.3, QColor(0x1a, 0x46, 0x5e)},
                                     {shade * 0.65, QColor(0x4c, 0x92, 0xa8)},
                                     {shade, kCyan},
                                     {1.0, kCyanPale}}));
  // The glass is a touch darker at its ends, as if curved away from the light.
  p.fillRect(face, horizontalGradient(face.left(), face.right() + 1,
                                      {{0.0, QColor(0x0e, 0x2a, 0x3e, 70)},
                                       {0.04, QColor(0x0e, 0x2a, 0x3e, 0)},
                                       {0.96, QColor(0x0e, 0x2a, 0x3e, 0)},
                                       {1.0, QColor(0x0e, 0x2a, 0x3e, 70)}}));
}

void paintVolumeBar(QImage& img) {
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QRect zone = head::vollab.rect;
  const QRectF groove(zone.left() + 0.5, 92.5, zone.width() - 1, 9);
  p.setPen(QPen(QColor(255, 255, 255, 200), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(groove.translated(0, 1), 4.5, 4.5);
  p.setPen(QPen(QColor(0x5a, 0x46, 0x08), 1));
  p.setBrush(verticalGradient(groove.top(), groove.bottom(),
                              {{0.0, QColor(0xff, 0xf7, 0xb8)},
                               {0.45, QColor(0xff, 0xe0, 0x40)},
                               {0.55, kYellow},
                               {1.0, QColor(0xd8, 0x98, 0x00)}}));
  p.drawRoundedRect(groove, 4.5, 4.5);
  // Tick marks above the bar show the scale the knob travels along.
  p.setRenderHint(QPainter::Antialiasing, false);
  for (int i = 0; i <= 8; ++i) {
    const int x = zone.left() + 3 + i * (zone.width() - 7) / 8;
    p.fillRect(QRect(x, 89, 1, 2), QColor(0x4c, 0x5b, 0x72, 150));
  }
}

void paintTransportButtons(QImage& img, PlacementLog& log) {
  struct Button {
    const Zone& zone;
    QRectF face;
    QString word;
    Ink glyph;
  };
  QPainterPath play = triangle({0, 0}, {6, 4}, {0, 8});
  QPainterPath pause;
  pause.addRect(QRectF(0, 0, 2.5, 8));
  pause.addRect(QRectF(4.5, 0, 2.5, 8));
  QPainterPath stop;
  stop.addRect(QRectF(0, 0.5, 7, 7));
  const Button buttons[] = {
      {head::playbut, QRectF(266, 79, 72, 16), "Play", shapeInk(play, 6, 8)},
      {head::pausebut, QRectF(266, 99, 72, 16), "Pause", shapeInk(pause, 7, 8)},
      {head::stopbut, QRectF(266, 119, 72, 16), "Stop", shapeInk(stop, 7, 8)},
  };
  {
    QPainter p(&img);
    for (const Button& b : buttons) buttonFace(p, b.face, 4);
  }
  const TextStyle style{QBrush(kNavy), std::nullopt, {}, QColor(255, 255, 255, 170), QPoint(0, 1)};
  for (const Button& b : buttons) {
    stampInZone(img, b.word, b.zone.rect, rowInk({b.glyph, textInk(b.word, sansBold(11))}, 4),
                style, log, b.face.center().y());
  }
}

void paintRepeat(QImage& img, PlacementLog& log) {
  const QRect zone = head::repeatbut.rect;
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawRoundedRect(QRectF(zone).adjusted(1, 1, -1, -1), 3, 3);
    engravedFrame(p, QRectF(zone), 3);
  }
  stampInZone(img, "Repeat", zone, textInk("Repeat", sansBold(10)), kBodyWord, log);
}

// The track arrows: a head and a shaft that thins towards its tail.
QPainterPath arrowLeft(qreal w, qreal h) {
  const qreal head = 11, mid = h / 2;
  QPainterPath path;
  path.moveTo(0, mid);
  path.lineTo(head, 0);
  path.lineTo(head, mid - 2.5);
  path.lineTo(w - 1.5, mid - 1.5);
  path.quadTo(w, mid, w - 1.5, mid + 1.5);
  path.lineTo(head, mid + 2.5);
  path.lineTo(head, h);
  path.closeSubpath();
  return path;
}

void paintArrows(QImage& img, PlacementLog& log) {
  const qreal w = 46, h = 10;
  const QPainterPath left = arrowLeft(w, h);
  const QPainterPath right = QTransform(-1, 0, 0, 1, w, 0).map(left);
  TextStyle style;
  style.fill = verticalGradient(-h, 0,
                                {{0.0, QColor(0x8c, 0xb8, 0xff)},
                                 {0.35, QColor(0x3a, 0x70, 0xd8)},
                                 {0.65, QColor(0x1e, 0x48, 0xa8)},
                                 {1.0, QColor(0x10, 0x28, 0x6c)}});
  style.highlight = QColor(255, 255, 255, 200);
  style.highlightOffset = QPoint(0, 1);
  style.shadow = QColor(0x0a, 0x16, 0x38, 110);
  style.shadowOffset = QPoint(0, -1);
  stampInZone(img, "previous arrow", head::prevlab.rect, shapeInk(left, w, h), style, log);
  stampInZone(img, "next arrow", head::nextlab.rect, shapeInk(right, w, h), style, log);
}

void paintSeekTrack(QImage& img) {
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF track = QRectF(head::pos.rect).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(QColor(255, 255, 255, 210), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(track.translated(0, 1), 4, 4);
  p.setPen(QPen(QColor(0x1c, 0x28, 0x40), 1));
  p.setBrush(verticalGradient(track.top(), track.bottom(),
                              {{0.0, QColor(0x10, 0x1a, 0x2e)},
                               {0.5, QColor(0x24, 0x34, 0x52)},
                               {1.0, QColor(0x3c, 0x52, 0x78)}}));
  p.drawRoundedRect(track, 4, 4);
  // A faint lit groove along the middle.
  p.setPen(QPen(QColor(0x6c, 0xa8, 0xd8, 120), 1));
  p.drawLine(QPointF(track.left() + 5, 129.5), QPointF(track.right() - 5, 129.5));
}

void paintPlayList(QImage& img, PlacementLog& log) {
  // Three short lines before the words, a list in miniature.
  QPainterPath lines;
  for (int i = 0; i < 3; ++i) lines.addRect(QRectF(0, i * 3, 7, 1.6));
  stampInZone(img, "Play List", head::plsh.rect,
              rowInk({shapeInk(lines, 7, 7.6), textInk("Play List", sansBold(11))}, 4), kBodyWord,
              log);
}

void paintStatusWord(QImage& img, PlacementLog& log) {
  // The word stands just left of the status box and shares its middle line.
  const QRect beside(36, head::status.rect.top(), 46, head::status.rect.height());
  stampInZone(img, "Status", beside, textInk("Status", sansBold(11)), kBodyWord, log, 97.5);
}

// A speaker grille and the maker's line fill the plate between the display and the
// controls.
void paintTrim(QImage& img, PlacementLog& log) {
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 4; ++i) {
      const QRectF slot(20.5, 66.5 + i * 4, 56, 2);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(255, 255, 255, 200));
      p.drawRoundedRect(slot.translated(0, 1), 1, 1);
      p.setBrush(QColor(0x3c, 0x4a, 0x62));
      p.drawRoundedRect(slot, 1, 1);
    }
  }
  TextStyle faint = kBodyWord;
  faint.fill = QColor(0x4c, 0x5b, 0x72);
  QFont f = sansBold(9);
  f.setLetterSpacing(QFont::AbsoluteSpacing, 2);
  stampInZone(img, "maker's line", QRect(86, 64, 234, 16), textInk("DIGITAL  MEDIA  PLAYER", f),
              faint, log);
}

}  // namespace

QImage paintHeader(int scale, PlacementLog& log, VolumeBar volumeBar) {
  QImage img = canvas(head::kSize, scale);
  paintBody(img);
  paintTopBar(img);
  paintTopBarWords(img, log);
  paintWindowButtons(img, log);
  paintDisplay(img, QRect(19, 35, 302, 25), true);
  paintDisplay(img, QRect(84, 86, 98, 21), false);
  paintTrim(img, log);
  paintStatusWord(img, log);
  if (volumeBar == VolumeBar::kShown) paintVolumeBar(img);
  paintTransportButtons(img, log);
  paintRepeat(img, log);
  paintArrows(img, log);
  paintSeekTrack(img);
  paintPlayList(img, log);
  return img;
}

namespace {

// The knob's colours, column by column from its lit left side to its shaded right one.
constexpr QRgb kKnobColumns[6] = {0xffeef3f9, 0xfff6f9fc, 0xffdbe3ed,
                                  0xffbcc8d7, 0xff98a7bb, 0xff4a5a74};
constexpr int kKnobGrips[] = {5, 7, 9};  // the light row of each grip line

// At 6x14 every pixel shows: the 1x knob is set pixel by pixel.
QImage knobPixels() {
  QImage img(head::kKnobSize, QImage::Format_RGB32);
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, kKnobColumns[x]);
  }
  for (int x = 0; x < img.width(); ++x) {
    img.setPixel(x, 0, x == 5 ? 0xff6a7a92 : 0xfffcfdff);
    img.setPixel(x, 13, 0xff34445e);
    img.setPixel(x, 12, x == 0 ? 0xffc4cedb : 0xff8796ac);
  }
  img.setPixel(0, 13, 0xff6a7a92);
  for (int y : kKnobGrips) {
    for (int x = 1; x < 5; ++x) {
      img.setPixel(x, y - 1, 0xff24365a);
      img.setPixel(x, y, 0xffffffff);
    }
  }
  return img;
}

// The same cap drawn at a finer scale: the columns become one smooth curve of light, the
// rims and grip lines keep their colours at half their width.
QImage knobDrawn(int scale) {
  QImage img = canvas(head::kKnobSize, scale, QImage::Format_RGB32);
  const qreal w = head::kKnobSize.width(), h = head::kKnobSize.height(), hair = 1.0 / scale;
  QPainter p(&img);
  QLinearGradient body(0, 0, w, 0);
  for (int x = 0; x < 6; ++x) body.setColorAt((x + 0.5) / w, QColor::fromRgb(kKnobColumns[x]));
  body.setColorAt(0, QColor::fromRgb(kKnobColumns[0]));
  body.setColorAt(1, QColor::fromRgb(kKnobColumns[5]));
  p.fillRect(QRectF(0, 0, w, h), body);
  p.fillRect(QRectF(0, 0, w, hair), QColor::fromRgb(0xfffcfdff));
  p.fillRect(QRectF(w - hair, 0, hair, h), QColor::fromRgb(0xff6a7a92));
  p.fillRect(QRectF(0, h - 2 * hair, w, hair), QColor::fromRgb(0xff8796ac));
  p.fillRect(QRectF(0, h - hair, w, hair), QColor::fromRgb(0xff34445e));
  for (int y : kKnobGrips) {
    p.fillRect(QRectF(1, y - hair, w - 2, hair), QColor::fromRgb(0xff24365a));
    p.fillRect(QRectF(1, y, w - 2, hair), QColor::fromRgb(0xffffffff));
  }
  return img;
}

}  // namespace

QImage paintKnob(int scale) {
  // A rounded steel slider cap, lit from the left, with three grip lines across its middle.
  return scale == 1 ? knobPixels() : knobDrawn(scale);
}

}  // namespace skingen

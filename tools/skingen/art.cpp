/*
 * Paints the art with Qt: fonts, "ink" (a width, a cap height and a paint function that draws with
 * its baseline at the painter's origin), gradients, grain and a few drawn parts. Text, shapes and
 * the emblem each become an Ink, and rowInk lines several up as one. stampAt paints an Ink with an
 * optional shadow and highlight and returns the device-pixel bounds of its fill alone. stampInZone
 * first measures the ink on a scratch layer, centres it in a zone, nudges it to fit, and records
 * in a PlacementLog any ink that is empty or leaves its zone. Images carry their scale as the
 * device pixel ratio, so callers draw in window coordinates while pixel reads work in device
 * pixels.
 */
#include "art.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace skingen {

namespace {

// setPixelSize takes whole pixels, so the size is rounded first: 11.5 becomes 12.
QFont makeFont(const QString& family, qreal pixelSize, QFont::Weight weight, bool italic) {
  QFont f(family);
  f.setPixelSize(qRound(pixelSize));
  f.setWeight(weight);
  f.setItalic(italic);
  f.setStyleStrategy(QFont::PreferAntialias);
  f.setHintingPreference(QFont::PreferVerticalHinting);
  return f;
}

void beginArt(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
}

// A small fixed generator, so the grain is the same on every run and every machine.
class Lcg {
 public:
  // Seeds are spread by a multiply and add, so nearby seeds start far apart; all arithmetic wraps
  // modulo 2^32.
  explicit Lcg(unsigned seed) : state_(seed * 2654435761u + 12345u) {}
  double next() {  // in [-1, 1)
    state_ = state_ * 1664525u + 1013904223u;
    // state_ >> 8 keeps the top 24 bits (0 to 2^24 - 1); dividing by 2^23 gives [0, 2), and
    // subtracting 1 gives [-1, 1). A state of 0 gives -1.
    return (state_ >> 8) / double(1u << 23) - 1.0;
  }

 private:
  std::uint32_t state_;
};

}  // namespace

QFont sansBold(qreal pixelSize) {
  return makeFont("Liberation Sans", pixelSize, QFont::Bold, false);
}
QFont sans(qreal pixelSize) {
  return makeFont("Liberation Sans", pixelSize, QFont::Normal, false);
}
QFont serifBoldItalic(qreal pixelSize) {
  return makeFont("Liberation Serif", pixelSize, QFont::Bold, true);
}

// An empty ink is reported and its zone is not tested. Otherwise ink and zone must be in the same
// coordinates (device pixels, as stampInZone passes them), and any ink pixel outside the zone is
// recorded.
void PlacementLog::check(const QString& what, const QRect& ink, const QRect& zone) {
  if (ink.isEmpty()) {
    errors_.push_back(what.toStdString() + ": nothing was painted");
    return;
  }
  if (!zone.contains(ink)) {
    auto box = [](const QRect& r) {
      return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    errors_.push_back(
        QString("%1: ink %2 leaves its zone %3").arg(what, box(ink), box(zone)).toStdString());
  }
}

// The width is the advance, not the painted extent. The paint draws at the baseline origin and
// ignores the fill flag. The pen takes the brush, so a gradient colours the glyphs.
Ink textInk(const QString& text, const QFont& font) {
  QFontMetricsF fm(font);
  Ink ink;
  ink.width = fm.horizontalAdvance(text);
  ink.capHeight = fm.capHeight();
  ink.paint = [text, font](QPainter& p, const QBrush& brush, bool) {
    p.setFont(font);
    p.setPen(QPen(brush, 1));
    p.drawText(QPointF(0, 0), text);
  };
  return ink;
}

// The shape is given with its top at y = 0 and its bottom at y = height. Moving it up by height
// puts its bottom on the baseline, the way text stands above it.
Ink shapeInk(const QPainterPath& shape, qreal width, qreal height) {
  Ink ink;
  ink.width = width;
  ink.capHeight = height;
  // Moved rather than the painter, so that a gradient brush is read in baseline
  // coordinates, as it is for text.
  ink.paint = [raised = shape.translated(0, -height)](QPainter& p, const QBrush& brush, bool) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(brush);
    p.drawPath(raised);
    p.restore();
  };
  return ink;
}

// The cap height is the tallest part's. Each part starts after the previous width plus the gap,
// and the last gap is dropped. Widths 10 and 20 with gap 4 give lefts 0 and 14 and a width of 30.
// No parts give width 0.
Ink rowInk(const std::vector<Ink>& parts, qreal gap) {
  Ink ink;
  for (const Ink& part : parts) ink.capHeight = std::max(ink.capHeight, part.capHeight);
  std::vector<std::pair<qreal, Ink>> placed;
  qreal x = 0;
  for (const Ink& part : parts) {
    placed.push_back({x, part});
    x += part.width + gap;
  }
  ink.width = parts.empty() ? 0 : x - gap;
  // Each part sits centred on the tallest part's cap height.
  const qreal cap = ink.capHeight;
  ink.paint = [placed, cap](QPainter& p, const QBrush& brush, bool fill) {
    for (const auto& [left, part] : placed) {
      p.save();
      // Offsets are rounded to whole pixels. A shorter part is raised by half the difference: cap
      // 20 and part 10 lift it by 5.
      p.translate(std::round(left), -std::round((cap - part.capHeight) / 2));
      part.paint(p, brush, fill);
      p.restore();
    }
  };
  return ink;
}

// Rows are read as QRgb, so the layer must hold 32 bits per pixel. The corners are inclusive, so
// one pixel above the threshold gives a 1x1 rect. No such pixel gives an empty QRect. The result
// is in device pixels.
QRect inkBounds(const QImage& layer, int threshold) {
  int left = layer.width(), right = -1, top = layer.height(), bottom = -1;
  for (int y = 0; y < layer.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
    for (int x = 0; x < layer.width(); ++x) {
      if (qAlpha(row[x]) > threshold) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  if (right < 0) return {};
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The size is in window pixels. At scale 2, a 100x40 canvas is 200x80 device pixels with ratio 2,
// so painting in window coordinates covers it.
QImage canvas(QSize size, int scale, QImage::Format format) {
  QImage image(size * scale, format);
  image.setDevicePixelRatio(scale);
  return image;
}

int scaleOf(const QImage& image) {
  return qRound(image.devicePixelRatio());
}

QRect windowRect(const QImage& image) {
  return QRect(QPoint(0, 0), image.size() / scaleOf(image));
}

namespace {

// A clear layer of the given window size, at the scale of `like`.
QImage clearLayer(QSize size, const QImage& like) {
  // A new QImage's pixels are not set, so the layer is filled transparent before anything is
  // painted on it.
  QImage layer = canvas(size, scaleOf(like));
  layer.fill(Qt::transparent);
  return layer;
}

QRect toDevice(const QRect& r, int scale) {
  return QRect(r.topLeft() * scale, r.size() * scale);
}

QRect toWindow(const QRect& r, int scale) {
  // Dividing can leave half pixels, and toAlignedRect rounds outward. Device x 3, width 3 at 2x is
  // 1.5 to 3, which becomes x 1, width 2.
  return QRectF(QPointF(r.topLeft()) / scale, QSizeF(r.size()) / scale).toAlignedRect();
}

}  // namespace

// The origin is in window coordinates. The shadow and highlight go straight onto the image with
// fill false. The fill is painted on its own clear layer and then composited, so the returned
// device-pixel bounds cover only the fill.
QRect stampAt(QImage& image, QPointF origin, const Ink& ink, const TextStyle& style) {
  QPainter p(&image);
  beginArt(p);
  if (style.shadow) {
    p.save();
    p.translate(origin + style.shadowOffset);
    ink.paint(p, *style.shadow, false);
    p.restore();
  }
  if (style.highlight) {
    p.save();
    p.translate(origin + style.highlightOffset);
    ink.paint(p, *style.highlight, false);
    p.restore();
  }
  QImage layer = clearLayer(windowRect(image).size(), image);
  {
    QPainter lp(&layer);
    beginArt(lp);
    lp.translate(origin);
    ink.paint(lp, style.fill, true);
  }
  p.drawImage(0, 0, layer);
  return inkBounds(layer);
}

// The ink is placed where it stands at 1x; at 2x its finer letters may reach a device pixel
// further (a descender, an unhinted edge), and then it moves the least that keeps it in
// its zone.
QRect stampInZone(QImage& image, const QString& what, const QRect& zone, const Ink& ink,
                  const TextStyle& style, PlacementLog& log, std::optional<qreal> centreY) {
  // The probe offset and the 160-pixel margin leave room for ink that reaches left of or above its
  // origin. The measured bounds are then shifted back by the probe, giving device pixels relative
  // to the origin.
  const int scale = scaleOf(image);
  const QPoint probe(64, 96);
  QImage layer = clearLayer(QSize(int(ink.width) + 160, int(ink.capHeight) + 160), image);
  {
    QPainter lp(&layer);
    beginArt(lp);
    lp.translate(probe);
    ink.paint(lp, Qt::black, true);
  }
  const QRect measured = inkBounds(layer).translated(-probe * scale);
  const qreal zoneMiddleX = zone.x() + zone.width() / 2.0;
  const qreal inkMiddleX = (measured.x() + measured.width() / 2.0) / scale;
  const qreal middleY = centreY.value_or(zone.y() + zone.height() / 2.0);
  // The horizontal centre uses the measured ink. The vertical one puts the baseline half a cap
  // height below the middle, which is the zone's unless centreY is given. The origin is rounded to
  // whole window pixels before it is scaled.
  QPoint origin =
      QPoint(qRound(zoneMiddleX - inkMiddleX), qRound(middleY + ink.capHeight / 2)) * scale;
  const QRect deviceZone = toDevice(zone, scale);
  const QRect placed = measured.translated(origin);
  // The nudge happens only when the ink fits the zone in both directions; otherwise it stays
  // centred and the log reports it. A zone left of 20 device pixels and ink starting at 19 shifts
  // it right by 1.
  if (placed.width() <= deviceZone.width() && placed.height() <= deviceZone.height()) {
    origin += QPoint(std::max(0, deviceZone.left() - placed.left()) +
                         std::min(0, deviceZone.right() - placed.right()),
                     std::max(0, deviceZone.top() - placed.top()) +
                         std::min(0, deviceZone.bottom() - placed.bottom()));
  }
  const QRect painted = stampAt(image, QPointF(origin) / scale, ink, style);
  // Names at other scales get the scale added, so a 2x-only overflow is told apart from a 1x one.
  log.check(scale == 1 ? what : QString("%1 at %2x").arg(what).arg(scale), painted, deviceZone);
  return toWindow(painted, scale);
}

QLinearGradient verticalGradient(qreal top, qreal bottom,
                                 std::initializer_list<std::pair<qreal, QColor>> stops) {
  QLinearGradient g(0, top, 0, bottom);
  for (const auto& [at, colour] : stops) g.setColorAt(at, colour);
  return g;
}

QLinearGradient horizontalGradient(qreal left, qreal right,
                                   std::initializer_list<std::pair<qreal, QColor>> stops) {
  QLinearGradient g(left, 0, right, 0);
  for (const auto& [at, colour] : stops) g.setColorAt(at, colour);
  return g;
}

// The lines are hard one-pixel lines, drawn with antialiasing off. The top and left lines run the
// full length, so the top-right and bottom-left corners keep the top-left colour.
void bevel(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
  p.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
  p.fillRect(QRect(r.left() + 1, r.bottom(), r.width() - 1, 1), bottomRight);
  p.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 1), bottomRight);
  p.restore();
}

// Only the part of r inside the image, in device pixels, is changed. The same seed and area give
// the same grain, since the generator is drawn in a fixed order per row and pixel.
void brushedGrain(QImage& image, const QRect& r, int strength, unsigned seed) {
  Lcg rng(seed);
  const int scale = scaleOf(image);
  const QRect area = toDevice(r, scale).intersected(image.rect());
  // How much of a streak's level carries over to the next pixel: at 2x two pixels carry
  // over what one does at 1x, so a streak keeps its length on the screen.
  const double carry = scale == 1 ? 0.86 : std::pow(0.86, 1.0 / scale);
  std::vector<double> streak(area.width());
  for (int y = area.top(); y <= area.bottom(); ++y) {
    // Random values smoothed along the row give the long, soft streaks of brushed metal.
    const double rowShift = rng.next() * 0.6;
    double level = rng.next();
    for (int i = 0; i < area.width(); ++i) {
      // Smoothing: each pixel keeps carry of the level and adds a small random step. rowShift, in
      // [-0.6, 0.6), lifts or lowers a whole row.
      level = level * carry + rng.next() * (1 - carry) * 2.2;
      streak[i] = level * 0.75 + rowShift + rng.next() * 0.25;
    }
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int i = 0; i < area.width(); ++i) {
      QRgb& px = row[area.left() + i];
      // All three colour channels shift by the same d, clamped to 0 to 255. Alpha is kept. The row
      // is read as QRgb, so 32 bits per pixel are needed.
      const int d = int(std::lround(streak[i] * strength));
      px = qRgba(std::clamp(qRed(px) + d, 0, 255), std::clamp(qGreen(px) + d, 0, 255),
                 std::clamp(qBlue(px) + d, 0, 255), qAlpha(px));
    }
  }
}

void buttonFace(QPainter& p, const QRectF& r, qreal radius) {
  p.save();
  beginArt(p);
  // The half-pixel inset puts the one-pixel pen on pixel centres, so the outline stays sharp.
  const QRectF outline = r.adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(QColor(0x34, 0x46, 0x66), 1));
  p.setBrush(verticalGradient(r.top(), r.bottom(),
                              {{0.0, QColor(0xf8, 0xfa, 0xfd)},
                               {0.45, QColor(0xdb, 0xe3, 0xed)},
                               {0.55, QColor(0xc2, 0xce, 0xdc)},
                               {1.0, QColor(0xa8, 0xb7, 0xca)}}));
  p.drawRoundedRect(outline, radius, radius);
  // The inner rim: a light line under the top edge, a soft shade above the bottom one.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(255, 255, 255, 200), 1));
  // The rim lines stop a radius short of each side so they stay clear of the rounded corners.
  p.drawLine(QPointF(r.left() + radius, r.top() + 1.5), QPointF(r.right() - radius, r.top() + 1.5));
  p.setPen(QPen(QColor(0x60, 0x72, 0x8e, 120), 1));
  p.drawLine(QPointF(r.left() + radius, r.bottom() - 1.5),
             QPointF(r.right() - radius, r.bottom() - 1.5));
  p.restore();
}

void engravedFrame(QPainter& p, const QRectF& r, qreal radius) {
  p.save();
  beginArt(p);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(255, 255, 255, 210), 1));
  // A light outline one pixel down and right under a dark one one pixel up and left gives an
  // engraved look.
  p.drawRoundedRect(r.adjusted(1.5, 1.5, -0.5, -0.5), radius, radius);
  p.setPen(QPen(QColor(0x5c, 0x6b, 0x82), 1));
  p.drawRoundedRect(r.adjusted(0.5, 0.5, -1.5, -1.5), radius, radius);
  p.restore();
}

void paintEmblem(QPainter& p, const QRectF& r) {
  p.save();
  beginArt(p);
  const QPointF c = r.center();
  // The emblem is a circle of the smaller side, centred in r. The body is one pixel smaller than
  // the ring, so the ring shows as a one-pixel edge.
  const qreal d = std::min(r.width(), r.height());
  // A dark ring, a blue body lit from the upper left, and a gloss on its upper half.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x08, 0x12, 0x30));
  p.drawEllipse(c, d / 2, d / 2);
  QRadialGradient body(c + QPointF(-d * 0.18, -d * 0.22), d * 0.62);
  body.setColorAt(0.0, QColor(0x9c, 0xe6, 0xff));
  body.setColorAt(0.45, QColor(0x2f, 0x8c, 0xe0));
  body.setColorAt(1.0, QColor(0x0c, 0x2c, 0x86));
  p.setBrush(body);
  p.drawEllipse(c, d / 2 - 1, d / 2 - 1);
  QPainterPath gloss;
  gloss.addEllipse(QRectF(c.x() - d * 0.34, c.y() - d * 0.42, d * 0.68, d * 0.42));
  p.setBrush(
      verticalGradient(c.y() - d * 0.42, c.y(),
                       {{0.0, QColor(255, 255, 255, 150)}, {1.0, QColor(255, 255, 255, 0)}}));
  p.drawPath(gloss);
  QPainterPath play;
  // The triangle spans 2.5 s in height and 2.15 s in width, with its point to the right of the
  // centre.
  const qreal s = d * 0.2;
  play.moveTo(c.x() - s * 0.8, c.y() - s * 1.25);
  play.lineTo(c.x() + s * 1.35, c.y());
  play.lineTo(c.x() - s * 0.8, c.y() + s * 1.25);
  play.closeSubpath();
  p.setBrush(QColor(0xff, 0xff, 0xff));
  p.drawPath(play);
  p.restore();
}

Ink emblemInk(qreal diameter) {
  Ink ink;
  ink.width = diameter;
  ink.capHeight = diameter;
  ink.paint = [diameter](QPainter& p, const QBrush& brush, bool fill) {
    // The box runs from -diameter to 0, so the emblem stands on the baseline like text. Full art
    // is drawn only for the fill pass; the shadow and highlight passes get a flat disc in their
    // brush.
    const QRectF r(0, -diameter, diameter, diameter);
    if (fill) {
      paintEmblem(p, r);
    } else {
      p.save();
      p.setPen(Qt::NoPen);
      p.setBrush(brush);
      p.drawEllipse(r);
      p.restore();
    }
  };
  return ink;
}

}  // namespace skingen

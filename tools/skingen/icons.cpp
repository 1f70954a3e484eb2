// The command icons (16x16, transparent ground) and the sixteen-colour application icon,
// at 1x and 2x. At 1x every pixel shows, so the transport glyphs, the rays and the hand are
// set pixel by pixel; at 2x the same marks are drawn from their shapes. The rounder shapes
// are painted with anti-aliasing at both scales.
#include <QFontMetricsF>
#include <QPainterPathStroker>

#include <array>
#include <cmath>
#include <limits>

#include "pictures.h"

namespace skingen {

namespace {

// Every icon is 16 window pixels square; at 2x the same drawing covers 32 device pixels.
constexpr int kIcon = 16;

// The ground is cleared explicitly, so whatever `canvas` leaves in new pixels, each icon starts
// fully transparent.
QImage blankIcon(int scale) {
  QImage img = canvas(QSize(kIcon, kIcon), scale);
  img.fill(Qt::transparent);
  return img;
}

// Each drawn icon calls this right after opening its painter; the pixel-set paths (`plot`) bypass
// the painter and get no smoothing.
void beginIcon(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
}

// Sets pixels from a picture in characters: each character names a colour, '.' is clear.
void plot(QImage& img, const std::vector<const char*>& rows, int left, int top,
          std::initializer_list<std::pair<char, QRgb>> colours) {
  // Each string is one row, starting at `top` and going down. Its characters map to x positions
  // from `left`.
  int y = top;
  for (const char* row : rows) {
    for (int x = 0; row[x]; ++x) {
      for (const auto& [key, rgb] : colours) {
        // A character with no entry in `colours`, such as '.', leaves its pixel untouched rather
        // than clearing it. So a picture can be laid over an existing drawing.
        if (row[x] == key) img.setPixel(left + x, y, rgb);
      }
    }
    ++y;
  }
}

// A steel square with a two-step bevel, the ground of the transport icons.
QImage bevelledSquare(int scale) {
  QImage img = blankIcon(scale);
  QPainter p(&img);
  // Each fill covers the previous one except along its right column and bottom row, building two
  // bevel steps. The outer step has white on top and left and dark on right and bottom. The inner
  // step has pale on top and left and mid-grey on right and bottom. The last fill is the flat
  // 12x12 face from (2,2) to (13,13) that the glyphs sit on.
  p.fillRect(QRect(0, 0, 16, 16), QColor(0x45, 0x54, 0x6c));
  p.fillRect(QRect(0, 0, 15, 15), QColor(0xff, 0xff, 0xff));
  p.fillRect(QRect(1, 1, 14, 14), QColor(0x8e, 0x9b, 0xb0));
  p.fillRect(QRect(1, 1, 13, 13), QColor(0xee, 0xf2, 0xf7));
  p.fillRect(QRect(2, 2, 12, 12), QColor(0xd2, 0xdb, 0xe6));
  return img;
}

// A transport glyph in the 12x12 box inside the square: its pixels at 1x, its shape at 2x.
struct Glyph {
  // Both forms describe the same glyph in the box's own coordinates. `pixels` is used only at 1x
  // and `shape` only at larger scales.
  std::vector<const char*> pixels;
  QPainterPath shape;
};

QPainterPath polygonPath(std::initializer_list<QPointF> corners) {
  QPainterPath path;
  path.addPolygon(QPolygonF(corners));
  path.closeSubpath();
  return path;
}

QPainterPath rectsPath(std::initializer_list<QRectF> rects) {
  QPainterPath path;
  for (const QRectF& r : rects) path.addRect(r);
  return path;
}

// `a` is taken by value, so the caller's path is left as it was. The result holds both subpaths;
// where they overlap, the fill follows the default odd-even rule.
QPainterPath joined(QPainterPath a, const QPainterPath& b) {
  a.addPath(b);
  return a;
}

QImage transportIcon(int scale, const Glyph& glyph) {
  QImage img = bevelledSquare(scale);
  // At 1x the character picture is copied straight into the 12x12 face at offset (2,2), every '#'
  // becoming opaque black.
  if (scale == 1) {
    plot(img, glyph.pixels, 2, 2, {{'#', 0xff000000}});
    return img;
  }
  QPainter p(&img);
  beginIcon(p);
  // The painter works in window pixels, so this shift puts the shape's origin at the face's corner
  // at any scale, the same as the 1x offset.
  p.translate(2, 2);
  p.fillPath(glyph.shape, Qt::black);
  return img;
}

// A sheet of paper with its top right corner folded, `lines` of text on it.
void paintPage(QPainter& p, const QRectF& r, bool lines) {
  // The fold is a 4-pixel triangle cut from the top right. It is drawn again as a separate, darker
  // flap so the corner looks turned over.
  const qreal fold = 4;
  QPainterPath sheet;
  sheet.moveTo(r.left(), r.top());
  sheet.lineTo(r.right() - fold, r.top());
  sheet.lineTo(r.right(), r.top() + fold);
  sheet.lineTo(r.right(), r.bottom());
  sheet.lineTo(r.left(), r.bottom());
  sheet.closeSubpath();
  p.setPen(QPen(QColor(0x3c, 0x44, 0x52), 1));
  p.setBrush(verticalGradient(r.top(), r.bottom(),
                              {{0.0, QColor(0xff, 0xff, 0xff)}, {1.0, QColor(0xdc, 0xe4, 0xee)}}));
  p.drawPath(sheet);
  QPainterPath corner;
  corner.moveTo(r.right() - fold, r.top());
  corner.lineTo(r.right() - fold, r.top() + fold);
  corner.lineTo(r.right(), r.top() + fold);
  p.setBrush(QColor(0xc4, 0xcc, 0xd8));
  p.drawPath(corner);
  if (lines) {
    // Anti-aliasing is switched off so each text line lands as a hard one-pixel row. It is
    // restored afterwards because callers keep drawing with this painter.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (qreal y = r.top() + 4; y < r.bottom() - 1; y += 2) {
      // Rows that start within the fold band end before the flap. For example, in `pageIcon` (r
      // top 0.5, right 13.5) the first row sits at y 4.5, below 5.5, so it stops at 8 instead of
      // 11.5.
      const qreal right = y < r.top() + fold + 1 ? r.right() - fold - 1.5 : r.right() - 2;
      p.fillRect(QRectF(r.left() + 2, y, right - r.left() - 3, 1), QColor(0x8c, 0x98, 0xa8));
    }
    p.setRenderHint(QPainter::Antialiasing);
  }
}

// A bold arrow, its tip at `tip`, pointing along `angle` degrees (0 is right, 90 down).
void paintArrow(QPainter& p, QPointF tip, qreal angle, qreal length, qreal headWidth,
                qreal shaftWidth, const QColor& light, const QColor& dark, const QColor& edge) {
  // The head's length is 0.55 of its width; a headWidth of 8 gives a head 4.4 long. The rest of
  // `length` is shaft.
  const qreal head = headWidth * 0.55;
  QPainterPath arrow;
  arrow.moveTo(0, 0);
  arrow.lineTo(-head, -headWidth / 2);
  arrow.lineTo(-head, -shaftWidth / 2);
  arrow.lineTo(-length, -shaftWidth / 2);
  arrow.lineTo(-length, shaftWidth / 2);
  arrow.lineTo(-head, shaftWidth / 2);
  arrow.lineTo(-head, headWidth / 2);
  arrow.closeSubpath();
  // The arrow is built with its tip at the origin and its body along negative x. Translating to
  // `tip` and then rotating by `angle` swings it about the tip. Since y grows downward, 90 points
  // down and 180 points left.
  QTransform t;
  t.translate(tip.x(), tip.y());
  t.rotate(angle);
  const QPainterPath placed = t.map(arrow);
  const QRectF box = placed.boundingRect();
  p.setPen(QPen(edge, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  // The gradient is spanned over the placed arrow's bounding box, so the light end is always at
  // the top, whatever the angle.
  p.setBrush(verticalGradient(box.top(), box.bottom(), {{0.0, light}, {1.0, dark}}));
  p.drawPath(placed);
}

// The rays drawn: eight strokes from the bright middle that fade to orange at their ends.
void drawRays(QImage& img) {
  // The centre (12.5, 3.5) is the middle of the pixel at (12, 3). That pixel is the centre of the
  // 7x7 picture that `paintRays` plots from (9, 0), so both scales burst from the same point.
  const QPointF centre(12.5, 3.5);
  QRadialGradient light(centre, 4.2);
  light.setColorAt(0.0, QColor::fromRgb(0xfffffff0));
  light.setColorAt(0.3, QColor::fromRgb(0xffffe040));
  light.setColorAt(0.6, QColor::fromRgb(0xfff8c000));
  light.setColorAt(1.0, QColor::fromRgb(0xffe89000));
  QPainter p(&img);
  beginIcon(p);
  p.setPen(QPen(QBrush(light), 0.9, Qt::SolidLine, Qt::RoundCap));
  for (int dx = -1; dx <= 1; ++dx) {
    for (int dy = -1; dy <= 1; ++dy) {
      // The eight non-zero (dx, dy) pairs give eight directions. The diagonal rays come out about
      // 4.5 long (3.2 times the square root of two) against 3.2 for the straight ones, matching
      // the corners that reach furthest in the pixel picture.
      if (dx || dy) p.drawLine(centre, centre + QPointF(dx, dy) * 3.2);
    }
  }
  p.setPen(Qt::NoPen);
  p.setBrush(light);
  p.drawEllipse(centre, 1.4, 1.4);
}

// Yellow rays bursting from a point near the top right corner, the sign of something new
// or just opened. Set pixel by pixel to stay crisp.
void paintRays(QImage& img) {
  // The pixel picture uses the same four colours as the radial gradient's stops, from white at the
  // middle to orange at the tips.
  if (scaleOf(img) > 1) return drawRays(img);
  plot(img,
       {"o..o..o",  //
        ".y.y.y.",  //
        "..yYy..",  //
        "oyYWYyo",  //
        "..yYy..",  //
        ".y.y.y.",  //
        "o..o..o"},
       9, 0, {{'o', 0xffe89000}, {'y', 0xfff8c000}, {'Y', 0xffffe040}, {'W', 0xfffffff0}});
}

const QColor kRed{0xe0, 0x20, 0x18}, kRedLight{0xff, 0x70, 0x58}, kRedEdge{0x70, 0x08, 0x08};

QImage tickIcon(int scale) {
  QImage img = blankIcon(scale);
  QPainter p(&img);
  beginIcon(p);
  QPainterPath tick;
  tick.moveTo(2.5, 8.5);
  tick.lineTo(6, 12);
  tick.lineTo(13.5, 3.5);
  p.setBrush(Qt::NoBrush);
  // The dark stroke is 4.2 wide and the red one over it 2.4, so a dark rim about 0.9 pixel wide
  // shows on each side of the tick.
  p.setPen(QPen(kRedEdge, 4.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(tick);
  p.setPen(QPen(kRed, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(tick);
  return img;
}

QImage questionIcon(int scale) {
  QImage img = blankIcon(scale);
  QPainter p(&img);
  beginIcon(p);
  QRadialGradient disc(QPointF(6, 5.5), 9);
  disc.setColorAt(0.0, QColor(0xff, 0xfa, 0xc0));
  disc.setColorAt(0.5, QColor(0xff, 0xdc, 0x20));
  disc.setColorAt(1.0, QColor(0xe0, 0xa0, 0x00));
  p.setPen(QPen(QColor(0x90, 0x60, 0x00), 1));
  p.setBrush(disc);
  p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
  QFont f = sansBold(13);
  f.setHintingPreference(QFont::PreferFullHinting);
  p.setFont(f);
  p.setPen(kRed.darker(115));
  const qreal w = QFontMetricsF(f).horizontalAdvance("?");
  // The glyph is centred on x = 8 by its measured advance, nudged 0.2 to the right. Its baseline
  // is fixed at 12.6 so it sits within the disc.
  p.drawText(QPointF(8 - w / 2 + 0.2, 12.6), "?");
  return img;
}

QImage pageIcon(int scale) {
  QImage img = blankIcon(scale);
  QPainter p(&img);
  beginIcon(p);
  paintPage(p, QRectF(2.5, 0.5, 11, 15), true);
  return img;
}

QImage pageArrowDownIcon(int scale) {
  QImage img = blankIcon(scale);
  QPainter p(&img);
  beginIcon(p);
  paintPage(p, QRectF(0.5, 0.5, 10, 14), true);
  paintArrow(p, QPointF(11.5, 15.5), 90, 10, 8, 3, kRedLight, kRed, kRedEdge);
  return img;
}

QImage pageRaysIcon(int scale, bool lines) {
  QImage img = blankIcon(scale);
  QPainter p(&img);
  beginIcon(p);
  paintPage(p, QRectF(0.5, 3.5, 10, 12), lines);
  // The painter must be ended here. `paintRays` either opens its own painter on the image or sets
  // pixels directly, and Qt lets only one painter be active on a paint device at a time.
  p.end();
  paintRays(img);
  return img;
}

QImage leftArrowIcon(int scale) {
  QImage img = blankIcon(scale);
  QPainter p(&img);
  beginIcon(p);
  paintArrow(p, QPointF(0.8, 8), 180, 14.4, 12, 5, QColor(0x7c, 0xb4, 0xff),
             QColor(0x12, 0x40, 0xb8), QColor(0x08, 0x1c, 0x5c));
  return img;
}

QImage pageArrowRightIcon(int scale) {
  QImage img = blankIcon(scale);
  QPainter p(&img);
  beginIcon(p);
  paintPage(p, QRectF(0.5, 0.5, 10, 14), true);
  paintArrow(p, QPointF(15.5, 10.5), 0, 10, 8, 3, kRedLight, kRed, kRedEdge);
  return img;
}

// Used only at 1x. The 's' pixels along the right edge give the same shade as the gradient in
// `handDrawn`.
QImage handPixels() {
  QImage img = blankIcon(1);
  plot(img,
       {"....##..........",  //
        "...#oo#.........",  //
        "...#oo#.........",  //
        "...#oo#.........",  //
        "...#oo###.......",  //
        "...#oo#oo###....",  //
        "...#oo#oo#oo##..",  //
        "##.#oo#oo#oo#o#.",  //
        "#o##oooooooooo#.",  //
        "#oo#ooooooooos#.",  //
        ".#ooooooooooos#.",  //
        "..#ooooooooos#..",  //
        "..#oooooooooos#.",  //
        "...#ooooooos#...",  //
        "....#oooooos#...",  //
        "....#########..."},
       0, 0, {{'#', 0xff000000}, {'o', 0xffffffff}, {'s', 0xffc8d0dc}});
  return img;
}

// The hand drawn: a raised index finger, three folded ones and the thumb, one white shape
// with a black rim, in shade towards its right side.
QImage handDrawn(int scale) {
  QPainterPath hand;
  auto finger = [&hand](const QRectF& r) {
    QPainterPath f;
    f.addRoundedRect(r, r.width() / 2, r.width() / 2);
    // Each finger is merged into the outline as it is added, so overlapping fingers form a single
    // area.
    hand = hand.united(f);
  };
  finger(QRectF(3.5, 0.5, 3, 10));    // index
  finger(QRectF(6.5, 4.5, 3, 6));     // middle
  finger(QRectF(9.5, 5.5, 3, 6));     // ring
  finger(QRectF(12.2, 6.5, 2.6, 5));  // little
  QPainterPath palm;
  palm.moveTo(3.5, 8);
  palm.lineTo(14.8, 9);
  palm.cubicTo(14.8, 12, 13.5, 14, 12.5, 15.5);
  palm.lineTo(4.5, 15.5);
  palm.cubicTo(3.5, 13.5, 2, 12, 0.6, 9.4);
  palm.cubicTo(0.2, 8.4, 1.2, 7.2, 2.2, 7.8);
  palm.closeSubpath();
  // Merging the palm and simplifying leaves one outline with no inner edges. The 1-pixel pen then
  // rims only the hand's outside, not the seams between fingers and palm.
  hand = hand.united(palm).simplified();

  QImage img = blankIcon(scale);
  QPainter p(&img);
  beginIcon(p);
  p.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(horizontalGradient(
      0, 15, {{0.0, Qt::white}, {0.7, Qt::white}, {1.0, QColor(0xc8, 0xd0, 0xdc)}}));
  p.drawPath(hand);
  // Where the folded fingers meet.
  p.setPen(QPen(Qt::black, 0.8, Qt::SolidLine, Qt::RoundCap));
  // Each seam line starts lower the further right it is, following the descending finger tops. At
  // x 9.5 it starts at y 7.5, and at x 12.3 at about 8.43; all end at y 9.
  for (qreal x : {6.5, 9.5, 12.3}) p.drawLine(QPointF(x, 6.5 + (x - 6.5) / 3), QPointF(x, 9));
  return img;
}

QImage handIcon(int scale) {
  return scale == 1 ? handPixels() : handDrawn(scale);
}

}  // namespace

std::vector<QImage> paintCommandIcons(int scale) {
  // Fourteen icons are returned: five transport glyphs, then the other nine. Their place in the
  // vector is all that tells them apart, so their order must stay in step with whatever reads this
  // list.
  return {
      transportIcon(scale, {{"............",  // play
                             "....#.......",  //
                             "....##......",  //
                             "....###.....",  //
                             "....####....",  //
                             "....#####...",  //
                             "....#####...",  //
                             "....####....",  //
                             "....###.....",  //
                             "....##......",  //
                             "....#.......",  //
                             "............"},
                            polygonPath({{4, 1}, {9.5, 6}, {4, 11}})}),
      transportIcon(scale, {{"............",  // pause
                             "............",  //
                             "..###..###..",  //
                             "..###..###..",  //
                             "..###..###..",  //
                             "..###..###..",  //
                             "..###..###..",  //
                             "..###..###..",  //
                             "..###..###..",  //
                             "..###..###..",  //
                             "............",  //
                             "............"},
                            rectsPath({{2, 2, 3, 8}, {7, 2, 3, 8}})}),
      transportIcon(scale,
                    {{"............",  // previous
                      "............",  //
                      "..##....#...",  //
                      "..##...##...",  //
                      "..##..###...",  //
                      "..##.####...",  //
                      "..##.####...",  //
                      "..##..###...",  //
                      "..##...##...",  //
                      "..##....#...",  //
                      "............",  //
                      "............"},
                     joined(rectsPath({{2, 2, 2, 8}}), polygonPath({{9, 2}, {4.6, 6}, {9, 10}}))}),
      transportIcon(scale, {{"............",  // stop
                             "............",  //
                             "..########..",  //
                             "..########..",  //
                             "..########..",  //
                             "..########..",  //
                             "..########..",  //
                             "..########..",  //
                             "..########..",  //
                             "..########..",  //
                             "............",  //
                             "............"},
                            rectsPath({{2, 2, 8, 8}})}),
      transportIcon(scale,
                    {{"............",  // next
                      "............",  //
                      "...#....##..",  //
                      "...##...##..",  //
                      "...###..##..",  //
                      "...####.##..",  //
                      "...####.##..",  //
                      "...###..##..",  //
                      "...##...##..",  //
                      "...#....##..",  //
                      "............",  //
                      "............"},
                     joined(polygonPath({{3, 2}, {7.4, 6}, {3, 10}}), rectsPath({{8, 2, 2, 8}}))}),
      tickIcon(scale),
      questionIcon(scale),
      pageIcon(scale),
      pageArrowDownIcon(scale),
      pageRaysIcon(scale, true),
      pageRaysIcon(scale, false),
      leftArrowIcon(scale),
      pageArrowRightIcon(scale),
      handIcon(scale),
  };
}

QImage paintAppIcon(int scale) {
  // The emblem in a steel ring, painted at full colour depth and then reduced to sixteen
  // colours: one clear, fifteen chosen from the picture itself.
  QImage full = canvas(QSize(32, 32), scale, QImage::Format_ARGB32);
  // `width()` counts device pixels, so `side` is 32 at 1x and 64 at 2x. All the pixel loops below
  // cover the full device resolution.
  const int side = full.width();
  full.fill(Qt::transparent);
  {
    QPainter p(&full);
    beginIcon(p);
    p.setPen(QPen(QColor(0x34, 0x44, 0x5e), 1));
    p.setBrush(verticalGradient(1, 31,
                                {{0.0, QColor(0xf4, 0xf7, 0xfb)},
                                 {0.5, QColor(0xb8, 0xc4, 0xd4)},
                                 {1.0, QColor(0x6a, 0x78, 0x90)}}));
    p.drawEllipse(QRectF(0.5, 0.5, 31, 31));
    paintEmblem(p, QRectF(3.5, 3.5, 25, 25));
  }

  // k-means over the opaque pixels, seeded with evenly spaced picks, gives the palette.
  std::vector<QRgb> opaque;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      // Alpha 128 is the dividing line both here and in the final mapping. A pixel that helps
      // choose the palette is also one that gets a palette colour.
      if (qAlpha(full.pixel(x, y)) >= 128) opaque.push_back(full.pixel(x, y));
    }
  }
  // Sorting by grey level before the evenly spaced picks spreads the starting centres from the
  // darkest opaque pixel to the lightest.
  std::sort(opaque.begin(), opaque.end(), [](QRgb a, QRgb b) { return qGray(a) < qGray(b); });
  constexpr int kColours = 15;
  std::array<std::array<double, 3>, kColours> centres{};
  for (int k = 0; k < kColours; ++k) {
    // The index runs from 0 to size minus 1 in fourteen equal steps, in integer arithmetic. With
    // 1000 opaque pixels, k = 7 picks element 999*7/14 = 499. This needs at least one opaque
    // pixel, which the ring provides.
    const QRgb c = opaque[(opaque.size() - 1) * k / (kColours - 1)];
    centres[k] = {double(qRed(c)), double(qGreen(c)), double(qBlue(c))};
  }
  // The lambda holds the centres by reference, so each round and the final mapping use the centres
  // as they stand at that moment.
  auto nearest = [&](QRgb c) {
    int best = 0;
    double bestDistance = std::numeric_limits<double>::max();
    for (int k = 0; k < kColours; ++k) {
      const double dr = qRed(c) - centres[k][0], dg = qGreen(c) - centres[k][1],
                   db = qBlue(c) - centres[k][2];
      // The squared differences are weighted so green counts most and blue least. Two colours that
      // differ mainly in green are thus kept further apart than ones that differ as much in blue.
      const double d = 0.3 * dr * dr + 0.59 * dg * dg + 0.11 * db * db;
      if (d < bestDistance) bestDistance = d, best = k;
    }
    return best;
  };
  // A fixed twenty rounds of assigning pixels and averaging is run, with no convergence test.
  for (int round = 0; round < 20; ++round) {
    std::array<std::array<double, 4>, kColours> sums{};
    for (QRgb c : opaque) {
      auto& s = sums[nearest(c)];
      s[0] += qRed(c), s[1] += qGreen(c), s[2] += qBlue(c), s[3] += 1;
    }
    for (int k = 0; k < kColours; ++k) {
      // A centre that attracted no pixels in a round keeps its previous value instead of being
      // divided by zero.
      if (sums[k][3] > 0) {
        centres[k] = {sums[k][0] / sums[k][3], sums[k][1] / sums[k][3], sums[k][2] / sums[k][3]};
      }
    }
  }

  QImage icon(side, side, QImage::Format_Indexed8);
  // The reduced icon carries the same device pixel ratio as the full picture, so it keeps the same
  // window size of 32.
  icon.setDevicePixelRatio(scale);
  // Entry 0 is the single transparent colour. The fifteen centres follow as opaque colours at
  // indices 1 to 15.
  QList<QRgb> table{qRgba(0, 0, 0, 0)};
  for (const auto& c : centres) {
    table.push_back(qRgb(int(std::lround(c[0])), int(std::lround(c[1])), int(std::lround(c[2]))));
  }
  icon.setColorTable(table);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const QRgb c = full.pixel(x, y);
      // Pixels below half alpha become index 0. Every other pixel takes the nearest centre,
      // shifted by one past the clear entry.
      icon.setPixel(x, y, qAlpha(c) < 128 ? 0 : 1 + nearest(c));
    }
  }
  return icon;
}

}  // namespace skingen

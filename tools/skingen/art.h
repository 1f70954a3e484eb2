// Drawing helpers shared by the skin pictures: the palette, the typefaces, bevelled
// shapes, and the placing of words inside the hot zones they stand for.
//
// A word is measured on a layer of its own before it is painted, then moved so that it is
// centred in its zone; what it finally covers is checked against the zone, and any ink
// outside is recorded in the PlacementLog, which makes the generator fail.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace skingen {

// The skin's colours: a brushed steel body, a navy top bar, cyan displays.
namespace palette {
inline const QColor kNavy{0x14, 0x24, 0x5a};
inline const QColor kNavyDeep{0x0a, 0x16, 0x38};
inline const QColor kBarTop{0x4a, 0x72, 0xc4};
inline const QColor kBarMid{0x22, 0x42, 0x8c};
inline const QColor kBarBottom{0x12, 0x26, 0x5c};
inline const QColor kSteelLight{0xdc, 0xe3, 0xec};
inline const QColor kSteel{0xbd, 0xc8, 0xd5};
inline const QColor kSteelDark{0x9c, 0xa9, 0xba};
inline const QColor kEdgeDark{0x4c, 0x5b, 0x72};
inline const QColor kHighlight{0xf8, 0xfa, 0xfd};
inline const QColor kCyanDeep{0x0e, 0x2a, 0x3e};
inline const QColor kCyan{0xa4, 0xe2, 0xee};
inline const QColor kCyanPale{0xe2, 0xf9, 0xfb};
inline const QColor kWordLight{0xf2, 0xf6, 0xff};
inline const QColor kYellow{0xff, 0xd8, 0x2a};
inline const QColor kMoneyGreen{192, 220, 192};
}  // namespace palette

QFont sansBold(qreal pixelSize);
QFont sans(qreal pixelSize);
QFont serifBoldItalic(qreal pixelSize);

// Collects words and marks whose ink leaves the zone they belong to.
class PlacementLog {
 public:
  void check(const QString& what, const QRect& ink, const QRect& zone);
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  std::vector<std::string> errors_;
};

// Something to stamp: paints itself with the given brush, its baseline at y = 0 and its
// left side at x = 0. capHeight is the height that is centred in a zone. `fill` is false
// for the shadow and highlight passes; a many-coloured ink keeps its own colours only in
// the fill pass.
struct Ink {
  std::function<void(QPainter&, const QBrush&, bool fill)> paint;
  qreal width = 0;
  qreal capHeight = 0;
};

Ink textInk(const QString& text, const QFont& font);
// A filled shape of the given size, standing on the baseline.
Ink shapeInk(const QPainterPath& shape, qreal width, qreal height);
// Several inks side by side, `gap` pixels apart.
Ink rowInk(const std::vector<Ink>& parts, qreal gap);

struct TextStyle {
  QBrush fill;
  std::optional<QColor> shadow;  // painted first, offset by shadowOffset
  QPoint shadowOffset{1, 1};
  std::optional<QColor> highlight;  // an engraving: light rim offset by highlightOffset
  QPoint highlightOffset{0, 1};
};

// Paints `ink` centred in `zone` of `image` (its cap height centred on centreY when given,
// else on the zone's middle) and checks its fill lies inside the zone, to the device pixel
// at the picture's scale. Returns the ink box in window pixels.
QRect stampInZone(QImage& image, const QString& what, const QRect& zone, const Ink& ink,
                  const TextStyle& style, PlacementLog& log,
                  std::optional<qreal> centreY = std::nullopt);
// Paints `ink` with its left baseline point at `origin`; returns the box of its fill in
// device pixels.
QRect stampAt(QImage& image, QPointF origin, const Ink& ink, const TextStyle& style);

// The smallest rectangle holding every pixel whose alpha is above `threshold`, in the
// layer's own (device) pixels.
QRect inkBounds(const QImage& layer, int threshold = 0);

// A picture of `size` window pixels drawn at `scale` device pixels to the window pixel (1 or
// 2). A painter on it works in window pixels, so every shape, word and offset is given once
// for both scales; the steps that set pixels themselves (the grain, the ink check) read the
// scale from the picture.
QImage canvas(QSize size, int scale, QImage::Format format = QImage::Format_ARGB32_Premultiplied);
int scaleOf(const QImage& image);
// The picture's rectangle in window pixels.
QRect windowRect(const QImage& image);

QLinearGradient verticalGradient(qreal top, qreal bottom,
                                 std::initializer_list<std::pair<qreal, QColor>> stops);
QLinearGradient horizontalGradient(qreal left, qreal right,
                                   std::initializer_list<std::pair<qreal, QColor>> stops);

// One-pixel 3D edges inside `r`: `topLeft` on the top and left rows, `bottomRight` on the
// others. Used both raised (light first) and sunken (dark first).
void bevel(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight);

// A brushed-metal grain over `r`: fine horizontal streaks, the same on every run; at 2x
// the streaks are as long and twice as fine.
void brushedGrain(QImage& image, const QRect& r, int strength, unsigned seed);

// A glossy rounded button face, its outline included, filling `r`.
void buttonFace(QPainter& p, const QRectF& r, qreal radius);

// A recess cut into the body: dark rim above and left, light rim below and right.
void engravedFrame(QPainter& p, const QRectF& r, qreal radius);

// Orvane's emblem: a glossy blue disc with a white play triangle, filling `r`.
void paintEmblem(QPainter& p, const QRectF& r);
// The emblem as an ink of the given diameter, for placing next to a word.
Ink emblemInk(qreal diameter);

}  // namespace skingen

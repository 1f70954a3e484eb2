// The playlist panel: the same steel plate as the header, a well that frames the list box,
// and a row of five buttons under it.
#include <QFontMetricsF>

#include "pictures.h"
#include "zones.h"

namespace skingen {

namespace {

using namespace palette;

QRect toPanel(const Zone& zone) {
  return inPicture(zone.rect, panel::kOrigin);
}

void paintPlate(QImage& img) {
  {
    QPainter p(&img);
    p.fillRect(windowRect(img),
               verticalGradient(0, windowRect(img).height(),
                                {{0.0, kSteelLight}, {0.5, kSteel}, {1.0, kSteelDark}}));
  }
  brushedGrain(img, windowRect(img), 3, 11);
  QPainter p(&img);
  bevel(p, windowRect(img), kHighlight, kEdgeDark);
  bevel(p, windowRect(img).adjusted(1, 1, -1, -1), QColor(255, 255, 255, 90),
        QColor(0x4c, 0x5b, 0x72, 90));
}

// The list box's frame: a two-step recess with a dark gap right around the list.
void paintWell(QImage& img) {
  const QRect list = toPanel(panel::list);
  const QRect outer = list.adjusted(-3, -3, 3, 3);
  QPainter p(&img);
  bevel(p, outer, QColor(0x6a, 0x78, 0x8e), kHighlight);
  bevel(p, outer.adjusted(1, 1, -1, -1), QColor(0x2c, 0x3a, 0x52), QColor(0xd4, 0xdc, 0xe6));
  p.fillRect(outer.adjusted(2, 2, -2, -2), kNavyDeep);
  // What the program paints over: shown here only for the seconds before it does.
  p.fillRect(list, kMoneyGreen);
}

void paintCaption(QImage& img, PlacementLog& log) {
  const QRect list = toPanel(panel::list);
  QFont f = sansBold(9);
  f.setLetterSpacing(QFont::AbsoluteSpacing, 2);
  TextStyle faint{
      QBrush(QColor(0x3c, 0x4a, 0x62)), std::nullopt, {}, QColor(255, 255, 255, 190), QPoint(0, 1)};
  const QString word = "PLAYLIST";
  const QRect box(list.left(), 6, int(QFontMetricsF(f).horizontalAdvance(word)) + 4, 13);
  const QRect ink = stampInZone(img, "panel caption", box, textInk(word, f), faint, log);
  // A groove runs from the caption to the right end of the well.
  QPainter p(&img);
  const int y = ink.center().y();
  p.fillRect(QRect(ink.right() + 8, y, list.right() - ink.right() - 8, 1),
             QColor(0x6a, 0x78, 0x8e));
  p.fillRect(QRect(ink.right() + 8, y + 1, list.right() - ink.right() - 8, 1), kHighlight);
}

void paintButtons(QImage& img, PlacementLog& log) {
  struct Button {
    const Zone& zone;
    QString word;
  };
  const Button buttons[] = {{panel::addbut, "Add"},
                            {panel::delbut, "Del"},
                            {panel::savebut, "Save"},
                            {panel::loadbut, "Load"},
                            {panel::newbut, "New"}};
  // The five zones all overlap on rows 536..543 of the window, which is all of Save's
  // zone: the words share one line whose letters cover just those rows, so they read as
  // one row and each lies inside its zone.
  const qreal line = 541 - panel::kOrigin.y();
  {
    QPainter p(&img);
    for (const Button& b : buttons) {
      const QRect zone = toPanel(b.zone);
      buttonFace(p, QRectF(zone.left(), line - 8, zone.width(), 15), 3);
    }
  }
  const TextStyle style{QBrush(kNavy), std::nullopt, {}, QColor(255, 255, 255, 170), QPoint(0, 1)};
  for (const Button& b : buttons) {
    stampInZone(img, b.word, toPanel(b.zone), textInk(b.word, sansBold(10)), style, log, line);
  }
}

void paintFooter(QImage& img) {
  // Grille slots in the bottom right corner, echoing the header's.
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 3; ++i) {
    const QRectF slot(257.5, 410.5 + i * 4, 56, 2);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawRoundedRect(slot.translated(0, 1), 1, 1);
    p.setBrush(QColor(0x3c, 0x4a, 0x62));
    p.drawRoundedRect(slot, 1, 1);
  }
}

}  // namespace

QImage paintPanel(int scale, PlacementLog& log) {
  QImage img = canvas(panel::kSize, scale);
  paintPlate(img);
  paintWell(img);
  paintCaption(img, log);
  paintButtons(img, log);
  paintFooter(img);
  return img;
}

}  // namespace skingen

/*
 * Sets the application icon once from every orvane.png found under :/hicolor, one file per size;
 * later calls return at once.
 */
#include "app/app_icon.h"

#include <QApplication>
#include <QDirIterator>
#include <QIcon>

namespace app {

void setWindowIconOnce() {
  static bool set = false;
  if (set) return;
  set = true;
  QIcon icon;
  QDirIterator sizes(":/hicolor", {"orvane.png"}, QDir::Files, QDirIterator::Subdirectories);
  while (sizes.hasNext()) icon.addFile(sizes.next());
  QApplication::setWindowIcon(icon);
}

}  // namespace app

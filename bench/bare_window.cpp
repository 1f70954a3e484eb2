// The floor the player's start is measured against: a bare Qt 6 frameless
// window of the main window's collapsed size and place, shown at once.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window(nullptr, Qt::FramelessWindowHint);
  window.setGeometry(444, 5, 340, 142);
  window.show();
  return QApplication::exec();
}

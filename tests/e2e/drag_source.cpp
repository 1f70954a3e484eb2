// A drag source for the drop tests: a small window at the screen's top left
// that starts a drag of the URI list given on its command line (one argument
// a line) when the left button is pressed on it, as a file manager does.
// It prints "ready" once shown and, when the drag ends, the action the
// target took ("copy", "move", "none"). It runs on until it is ended: the
// target asks for the dragged data after the drop, and the source must
// still be there to answer.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QWidget>
#include <cstdio>

namespace {

class Source : public QWidget {
 public:
  explicit Source(QByteArray uriList)
      : QWidget(nullptr, Qt::FramelessWindowHint), uriList_(std::move(uriList)) {
    setWindowTitle("drag source");
    setGeometry(0, 0, 80, 80);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    auto* drag = new QDrag(this);
    auto* uris = new QMimeData;
    uris->setData("text/uri-list", uriList_);
    drag->setMimeData(uris);
    Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    std::printf("%s\n", done == Qt::CopyAction ? "copy" : done == Qt::MoveAction ? "move" : "none");
    std::fflush(stdout);
  }
  void showEvent(QShowEvent*) override {
    std::printf("ready\n");
    std::fflush(stdout);
  }

 private:
  QByteArray uriList_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QByteArray uriList;
  for (int i = 1; i < argc; ++i) uriList += QByteArray(argv[i]) + "\r\n";
  Source source(uriList);
  source.show();
  return QApplication::exec();
}

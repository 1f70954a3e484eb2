#include "forms/qt/form_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleHints>
#include <QToolTip>
#include <QWindow>

#include "forms/list_box.h"
#include "forms/qt/accessible_form.h"
#include "forms/qt/colors.h"
#include "forms/qt/list_view.h"
#include "forms/qt/mouse_button.h"

namespace forms::qt {
namespace {

Qt::CursorShape toShape(Cursor cursor) {
  switch (cursor) {
    case Cursor::Hand:
      return Qt::PointingHandCursor;
    case Cursor::SizeAll:
      return Qt::SizeAllCursor;
    case Cursor::Default:
      break;
  }
  return Qt::ArrowCursor;
}

QRect toQRect(const Rect& r) {
  return QRect(r.left, r.top, r.width, r.height);
}

QString toQString(const std::string& bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// X11 gives every window its place on the screen and reports each move;
// Wayland gives neither (Qt's platform plugins are "wayland", "wayland-egl").
bool windowSystemReportsPlaces() {
  return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace

FormWindow::FormWindow(Form& form, ImageStore& images)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      form_(form),
      images_(images),
      doubleClicks_(QGuiApplication::styleHints()->mouseDoubleClickInterval(), 2),
      placesReported_(windowSystemReportsPlaces()),
      accessible_(*this) {
  installAccessibility();
  setWindowTitle(toQString(form.caption));
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
  QPalette colors = palette();
  colors.setColor(QPalette::Window, colors.color(QPalette::Button));
  setPalette(colors);
  setAutoFillBackground(true);
  syncGeometry();
  form.setHost(this);
}

FormWindow::~FormWindow() {
  if (form_.host() == this) form_.setHost(nullptr);
}

// The client area's place, not the frame's: under a manager that keeps a
// border the window's content still starts at the form's left and top.
void FormWindow::syncGeometry() {
  setFixedSize(form_.width(), form_.height());
  setGeometry(form_.left(), form_.top(), form_.width(), form_.height());
}

void FormWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  const QPoint client = geometry().topLeft();
  if (client != QPoint(form_.left(), form_.top())) form_.movedTo(client.x(), client.y());
}

void FormWindow::geometryChanged() {
  syncGeometry();
  accessible_.reachChanged();
}

ListBoxView* FormWindow::listView(const ListBox& list) const {
  auto found = views_.find(&list);
  return found == views_.end() ? nullptr : found->second;
}

// A view made later shows the box's lines and selection as they are then;
// until it is made, nothing of the box is on screen to follow them. Nothing
// is made before the window shows: the form may still change its size then.
void FormWindow::makeViewsInSight() {
  if (!isVisible()) return;
  for (Control* control : form_.controls()) {
    if (control->kind() != Control::Kind::ListBox) continue;
    auto* list = static_cast<ListBox*>(control);
    if (views_.count(list) || !list->visible() || list->top() >= height()) continue;
    auto* view = new ListBoxView(*list, this);
    views_[list] = view;
    view->showSelection();
    if (accessibilityActive()) {
      QAccessibleEvent made(view, QAccessible::ObjectCreated);
      QAccessible::updateAccessibility(&made);
    }
  }
}

void FormWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  makeViewsInSight();
}

void FormWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  makeViewsInSight();
}

void FormWindow::controlChanged(Control& control) {
  accessible_.controlChanged(control);
  if (control.kind() == Control::Kind::ListBox) {
    if (ListBoxView* view = viewFor(static_cast<ListBox&>(control))) view->syncGeometry();
    makeViewsInSight();
    return;
  }
  QRect now = toQRect(control.bounds());
  auto [it, fresh] = painted_.try_emplace(&control, now);
  update(fresh ? now : it->second.united(now));
  it->second = now;
}

void FormWindow::linesReset(ListBox& list) {
  if (ListBoxView* view = viewFor(list)) view->linesReset();
}

void FormWindow::lineRemoved(ListBox& list, int index) {
  if (ListBoxView* view = viewFor(list)) view->lineRemoved(index);
}

void FormWindow::selectionChanged(ListBox& list) {
  if (ListBoxView* view = viewFor(list)) view->showSelection();
}

void FormWindow::closed() {
  hide();
  if (onClosed) onClosed();
}

void FormWindow::modalResultSet() {
  if (modalLoop_ && form_.modalResult() != 0) modalLoop_->quit();
}

int FormWindow::runModal() {
  QEventLoop loop;
  modalLoop_ = &loop;
  syncGeometry();
  setWindowModality(Qt::ApplicationModal);
  show();
  if (form_.modalResult() == 0) loop.exec();
  modalLoop_ = nullptr;
  hide();
  setWindowModality(Qt::NonModal);
  return form_.modalResult();
}

// The knobs move at the timer's ticks while a file plays: only the controls
// that meet the part to repaint are drawn (the labels' text layout is the
// dear part).
void FormWindow::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRegion& dirty = event->region();
  for (const Control* control : form_.controls()) {
    if (control->visible() && dirty.intersects(toQRect(control->bounds())))
      paintControl(painter, *control);
  }
}

void FormWindow::paintControl(QPainter& painter, const Control& control) {
  QRect box = toQRect(control.bounds());
  painted_[&control] = box;
  painter.save();
  painter.setClipRect(box);
  switch (control.kind()) {
    case Control::Kind::Picture:
      paintPicture(painter, box.topLeft(), static_cast<const Picture&>(control).image);
      break;
    case Control::Kind::Label: {
      const auto& label = static_cast<const Label&>(control);
      QFont font(QString::fromStdString(label.font.family));
      font.setPixelSize(label.font.pixelHeight);
      font.setBold(label.font.bold);
      painter.setFont(font);
      painter.setPen(toQColor(label.color));
      // Centred in the box and cut at both sides when wider: lay the line out
      // on a rectangle wide enough to hold it, centred on the box.
      QString text = toQString(label.text());
      int wide = std::max(box.width(), painter.fontMetrics().horizontalAdvance(text));
      QRect line(box.left() + (box.width() - wide) / 2, box.top(), wide, box.height());
      painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text);
      break;
    }
    case Control::Kind::Shape: {
      const auto& shape = static_cast<const Shape&>(control);
      painter.setPen(toQColor(shape.pen));
      painter.setBrush(toQColor(shape.brush));
      painter.drawRect(box.adjusted(0, 0, -1, -1));
      break;
    }
    case Control::Kind::Zone:
    case Control::Kind::ListBox:
      break;
  }
  painter.restore();
}

// On a high-density screen the 2x picture is drawn over the same window
// pixels: copied pixel for pixel at ratio 2, scaled down smoothly between 1
// and 2. The ratio is read at each paint, so a window moved to a screen of
// another ratio, which Qt repaints whole, shows the pictures for that screen.
void FormWindow::paintPicture(QPainter& painter, QPoint topLeft, const std::string& name) {
  const qreal ratio = devicePixelRatioF();
  const QImage& image = images_.image(name, ratio);
  if (image.isNull()) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform, image.devicePixelRatio() != ratio);
  painter.drawImage(topLeft, image);
}

QPoint FormWindow::clientPoint(const QMouseEvent* event) const {
  if (!placesReported_) return event->position().toPoint();
  return event->globalPosition().toPoint() - QPoint(form_.left(), form_.top());
}

// The compositor moves the window from the press that Qt delivers now, and
// keeps the pointer until the release, which the window may never see: the
// press's capture ends here, as a modal window's opening ends it.
bool FormWindow::startSystemMove() {
  if (placesReported_ || !windowHandle()) return false;
  systemMoveStarted_ = windowHandle()->startSystemMove();
  return systemMoveStarted_;
}

QPoint FormWindow::pressPoint(const QMouseEvent* event) {
  return event->position().toPoint();
}

void FormWindow::mousePressEvent(QMouseEvent* event) {
  auto button = toButton(event->button());
  if (!button) return;
  QPoint global = event->globalPosition().toPoint();
  lastPressTime_ = event->timestamp();
  bool isDouble = doubleClicks_.press(*button, global.x(), global.y(),
                                      static_cast<int64_t>(event->timestamp()));
  deliverPress(*button, pressPoint(event), isDouble);
}

void FormWindow::deliverPress(MouseButton button, QPoint p, bool isDouble) {
  form_.mouseDown(button, p.x(), p.y(), isDouble);
  if (systemMoveStarted_) {
    systemMoveStarted_ = false;
    form_.cancelCapture();
  }
}

// Qt reports the second press of a double-click either as a press followed by
// a double-click event (then the press has been delivered already) or as the
// double-click event alone; either way the press after it starts over.
void FormWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  auto button = toButton(event->button());
  if (!button || event->timestamp() == lastPressTime_) return;
  doubleClicks_.doubleReported();
  deliverPress(*button, pressPoint(event), true);
}

void FormWindow::mouseMoveEvent(QMouseEvent* event) {
  QPoint p = clientPoint(event);
  form_.mouseMove(p.x(), p.y());
  if (event->buttons() == Qt::NoButton) updateCursor(p);
}

void FormWindow::mouseReleaseEvent(QMouseEvent* event) {
  auto button = toButton(event->button());
  if (!button) return;
  QPoint p = clientPoint(event);
  form_.mouseUp(*button, p.x(), p.y());
  updateCursor(p);
}

void FormWindow::updateCursor(const QPoint& client) {
  const Control* control = form_.controlAt(client.x(), client.y());
  setCursor(toShape(control ? control->cursor : Cursor::Default));
}

void FormWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  if (modalLoop_) {
    form_.setModalResult(2);  // closed by the window system: cancelled
  } else if (onCloseRequest) {
    onCloseRequest();
  }
}

bool FormWindow::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    QPoint client =
        placesReported_ ? help->globalPos() - QPoint(form_.left(), form_.top()) : help->pos();
    const Control* control = form_.controlAt(client.x(), client.y());
    if (control && !control->hint.empty()) {
      QToolTip::showText(help->globalPos(), toQString(control->hint), this);
    } else {
      QToolTip::hideText();
      event->ignore();
    }
    return true;
  }
  return QWidget::event(event);
}

}  // namespace forms::qt

#include "forms/qt/list_view.h"

#include <QFont>
#include <QMouseEvent>

#include "forms/dispatch.h"
#include "forms/qt/accessible_control.h"
#include "forms/qt/accessible_list.h"
#include "forms/qt/colors.h"

namespace forms::qt {

int ListBoxModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : shown_;
}

// The view asks for every row's index when it lays the rows out: answered
// here directly, not through the base class's checks and calls back.
QModelIndex ListBoxModel::index(int row, int column, const QModelIndex& parent) const {
  bool held = row >= 0 && row < shown_ && column == 0 && !parent.isValid();
  return held ? createIndex(row, 0) : QModelIndex();
}

QVariant ListBoxModel::data(const QModelIndex& index, int role) const {
  int row = index.row();
  if (role == Qt::SizeHintRole) return QSize(box_.width(), box_.lineHeight);
  if (role != Qt::DisplayRole || row < 0 || row >= box_.count()) return {};
  // Qt paints through here, outside every handler: no error may pass into it.
  try {
    std::string line = box_.line(row);
    return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
  } catch (...) {
    return {};
  }
}

void ListBoxModel::reset() {
  beginResetModel();
  shown_ = box_.count();
  endResetModel();
}

void ListBoxModel::removeRow(int row) {
  if (row < 0 || row >= shown_) return reset();
  beginRemoveRows({}, row, row);
  --shown_;
  endRemoveRows();
}

ListBoxView::ListBoxView(ListBox& box, QWidget* parent)
    : QListView(parent), box_(box), model_(box, this) {
  setModel(&model_);
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTextElideMode(Qt::ElideNone);
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(2);
  setFocusPolicy(Qt::StrongFocus);
  QFont font(QString::fromStdString(box.font.family));
  font.setPixelSize(box.font.pixelHeight);
  font.setBold(box.font.bold);
  setFont(font);
  QPalette colors = palette();
  colors.setColor(QPalette::Base, toQColor(box.background));
  colors.setColor(QPalette::Text, toQColor(box.color));
  setPalette(colors);
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { userSelected(); });
  if (parent) parent->installEventFilter(this);
  syncGeometry();
  model_.reset();
}

// A view below the window's bottom edge (the playlist panel of a collapsed
// window) is hidden, so Qt lays out its rows only once they can be seen: a
// long list's layout is kept off the start (docs/benchmarks.md).
void ListBoxView::syncGeometry() {
  setGeometry(box_.left(), box_.top(), box_.width(), box_.height());
  bool insideWindow = !parentWidget() || box_.top() < parentWidget()->height();
  setVisible(box_.visible() && insideWindow);
}

bool ListBoxView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) syncGeometry();
  return QListView::eventFilter(watched, event);
}

// The accessible items stand for rows by number: once rows go, they go too.
void ListBoxView::dropAccessibleLines() {
  if (auto* list = dynamic_cast<ListAccessible*>(QAccessible::queryAccessibleInterface(this)))
    list->dropItems();
}

void ListBoxView::linesReset() {
  if (accessibilityActive()) dropAccessibleLines();
  showing_ = true;
  model_.reset();
  scrollToTop();
  showing_ = false;
}

void ListBoxView::lineRemoved(int row) {
  if (accessibilityActive()) dropAccessibleLines();
  showing_ = true;
  model_.removeRow(row);
  showing_ = false;
}

void ListBoxView::showSelection() {
  showing_ = true;
  int row = box_.itemIndex();
  if (row < 0) {
    selectionModel()->clear();
  } else {
    QModelIndex index = model_.index(row);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index, QAbstractItemView::EnsureVisible);
  }
  showing_ = false;
}

bool ListBoxView::chooseLine(int row) {
  const QModelIndex index = model_.index(row);
  if (!index.isValid()) return false;
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  scrollTo(index, QAbstractItemView::EnsureVisible);
  return true;
}

void ListBoxView::userSelected() {
  if (showing_) return;
  QModelIndexList rows = selectionModel()->selectedRows();
  box_.userSelected(rows.isEmpty() ? -1 : rows.first().row());
}

void ListBoxView::mouseDoubleClickEvent(QMouseEvent* event) {
  QListView::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton) dispatch(Control::Handler(box_.OnDblClick));
}

}  // namespace forms::qt

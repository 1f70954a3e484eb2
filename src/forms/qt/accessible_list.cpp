/*
 * Serves a list box's view and its lines to Qt's accessibility tree. ListAccessible makes an
 * ItemAccessible for a row the first time the row is asked for and caches its registered id by
 * row; dropItems deletes them all, and so does the destructor. An item keeps only its view and
 * row, and reads its text, bounds and state from the view's model and the list box at each query.
 * Item actions are queued through runWhenFree and check the view and the box again when they run.
 */
#include "forms/qt/accessible_list.h"

#include "forms/dispatch.h"
#include "forms/form.h"
#include "forms/qt/accessible_control.h"
#include "forms/qt/list_view.h"

namespace forms::qt {

ListAccessible::ListAccessible(ListBoxView& view) : QAccessibleWidget(&view, QAccessible::List) {}

ListAccessible::~ListAccessible() {
  // The items are registered with Qt by id, so they are removed here to keep any from outliving
  // the list object.
  dropItems();
}

ListBoxView& ListAccessible::view() const {
  return *static_cast<ListBoxView*>(widget());
}

QString ListAccessible::text(QAccessible::Text t) const {
  if (t != QAccessible::Name) return QAccessibleWidget::text(t);
  const std::string& name = view().box().accessible.name;
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

QAccessibleInterface* ListAccessible::child(int index) const {
  // Rows are bounded by the model's row count, so an index out of range gets null instead of an
  // object for a line that does not exist.
  if (index < 0 || index >= childCount()) return nullptr;
  auto found = items_.find(index);
  if (found != items_.end()) return QAccessible::accessibleInterface(found->second);
  auto* made = new ItemAccessible(view(), index);
  // items_ is mutable because Qt asks for children through const methods.
  items_[index] = QAccessible::registerAccessibleInterface(made);
  return made;
}

int ListAccessible::childCount() const {
  return view().model()->rowCount();
}

int ListAccessible::indexOfChild(const QAccessibleInterface* child) const {
  // Only items made so far can match; a row never asked for is not in the map and gives -1.
  for (const auto& [row, id] : items_) {
    if (QAccessible::accessibleInterface(id) == child) return row;
  }
  return -1;
}

QAccessibleInterface* ListAccessible::childAt(int x, int y) const {
  // The screen point is mapped into the viewport, where the model's rows are laid out.
  const QModelIndex index = view().indexAt(view().viewport()->mapFromGlobal(QPoint(x, y)));
  return index.isValid() ? child(index.row()) : nullptr;
}

void ListAccessible::dropItems() {
  for (const auto& [row, id] : items_) QAccessible::deleteAccessibleInterface(id);
  items_.clear();
}

ItemAccessible::ItemAccessible(ListBoxView& view, int row) : view_(&view), row_(row) {}

QWindow* ItemAccessible::window() const {
  return view_ ? view_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* ItemAccessible::parent() const {
  return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
}

QString ItemAccessible::text(QAccessible::Text t) const {
  if (t != QAccessible::Name || !view_) return {};
  // The text is fetched from the model at every query, so it follows the current line source.
  return view_->model()->index(row_, 0).data().toString();
}

QRect ItemAccessible::rect() const {
  if (!view_) return {};
  const QRect line = view_->visualRect(view_->model()->index(row_, 0));
  // The row's rectangle is relative to the viewport and is mapped to screen coordinates.
  return {view_->viewport()->mapToGlobal(line.topLeft()), line.size()};
}

// A line scrolled out of the view is there but not shown, as in any list.
QAccessible::State ItemAccessible::state() const {
  QAccessible::State state;
  if (!view_) return state;
  const QModelIndex index = view_->model()->index(row_, 0);
  state.selectable = true;
  // Selected follows the box's item index, not the view's own selection.
  state.selected = view_->box().itemIndex() == row_;
  state.focusable = true;
  state.focused = view_->hasFocus() && view_->currentIndex() == index;
  state.invisible = !view_->isVisible();
  // The item is offscreen when its row lies wholly outside the viewport, for example when scrolled
  // above the top.
  state.offscreen = !view_->viewport()->rect().intersects(view_->visualRect(index));
  return state;
}

void* ItemAccessible::interface_cast(QAccessible::InterfaceType type) {
  return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                              : nullptr;
}

void ItemAccessible::doAction(const QString& actionName) {
  const bool activate = actionName == activateAction();
  // Any name other than the two actions does nothing, and so does any request once the view is
  // gone.
  if ((!activate && actionName != selectAction()) || !view_) return;
  const int row = row_;
  runWhenFree(view_.data(), [row, activate](ListBoxView& view) {
    ListBox& box = view.box();
    // When the call runs, the view must be shown, the box must be available on its form, and
    // chooseLine must succeed for the row.
    if (!view.isVisible() || !box.owner().available(box) || !view.chooseLine(row)) return;
    if (activate) dispatch(Control::Handler(box.OnDblClick));
    dispatch(Control::Handler(view.box().OnDblClick));
  });
}

}  // namespace forms::qt

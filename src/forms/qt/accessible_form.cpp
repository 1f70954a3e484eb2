/*
 * Installs one factory that gives Qt accessibility objects for form windows and list views, and
 * builds a form window's object from its form's controls. The child list is rebuilt from the form
 * on every query, so child, childCount, indexOfChild and childAt always follow the current
 * controls and reading order. Controls are served by the window's AccessibleControls registry, and
 * list boxes by their views' own objects.
 */
#include "forms/qt/accessible_form.h"

#include "forms/form.h"
#include "forms/list_box.h"
#include "forms/qt/accessible_control.h"
#include "forms/qt/accessible_list.h"
#include "forms/qt/form_window.h"
#include "forms/qt/list_view.h"

namespace forms::qt {
namespace {

// Qt asks with each class name of an object in turn; the object itself says
// whether it is one of ours.
QAccessibleInterface* accessibleFor(const QString&, QObject* object) {
  // Qt offers every QObject to the factory, so dynamic_cast picks out ours, and anything else gets
  // null.
  if (auto* window = dynamic_cast<FormWindow*>(object)) return new FormAccessible(*window);
  if (auto* view = dynamic_cast<ListBoxView*>(object)) return new ListAccessible(*view);
  return nullptr;
}

}  // namespace

void installAccessibility() {
  // The static initialiser installs the factory only once, however many windows call this.
  static const bool installed = [] {
    QAccessible::installFactory(accessibleFor);
    return true;
  }();
  (void)installed;
}

FormAccessible::FormAccessible(FormWindow& window)
    : QAccessibleWidget(&window, QAccessible::Window) {}

FormWindow& FormAccessible::formWindow() const {
  return *static_cast<FormWindow*>(widget());
}

QString FormAccessible::text(QAccessible::Text t) const {
  if (t != QAccessible::Name) return QAccessibleWidget::text(t);
  const Form& form = formWindow().form();
  // An empty accessible name falls back to the form's caption.
  const std::string& name = form.accessibleName.empty() ? form.caption : form.accessibleName;
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

QAccessible::Role FormAccessible::role() const {
  return formWindow().runsModal() ? QAccessible::Dialog : QAccessible::Window;
}

std::vector<QAccessibleInterface*> FormAccessible::children() const {
  FormWindow& window = formWindow();
  std::vector<QAccessibleInterface*> found;
  const Form& form = window.form();
  // When readingOrder is set, it replaces the controls' own order. Controls without a role are
  // left out, and a list box is skipped until its view exists.
  for (Control* control : form.readingOrder.empty() ? form.controls() : form.readingOrder) {
    if (control->accessible.role == AccessibleRole::None) continue;
    if (control->kind() != Control::Kind::ListBox) {
      found.push_back(window.accessibleControls().interfaceFor(*control));
    } else if (ListBoxView* view = window.listView(static_cast<const ListBox&>(*control))) {
      found.push_back(QAccessible::queryAccessibleInterface(view));
    }
  }
  return found;
}

QAccessibleInterface* FormAccessible::child(int index) const {
  const std::vector<QAccessibleInterface*> all = children();
  return index >= 0 && index < static_cast<int>(all.size()) ? all[index] : nullptr;
}

int FormAccessible::childCount() const {
  return static_cast<int>(children().size());
}

int FormAccessible::indexOfChild(const QAccessibleInterface* child) const {
  const std::vector<QAccessibleInterface*> all = children();
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i] == child) return static_cast<int>(i);
  }
  return -1;
}

// The topmost child under a screen point, as the mouse finds it.
QAccessibleInterface* FormAccessible::childAt(int x, int y) const {
  const std::vector<QAccessibleInterface*> all = children();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    // The children are walked from last to first, so where two overlap the later one wins;
    // invisible children never match.
    if (!(*it)->state().invisible && (*it)->rect().contains(x, y)) return *it;
  }
  return nullptr;
}

}  // namespace forms::qt

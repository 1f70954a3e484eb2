// A form window in Qt's accessibility tree: a frame named as the task list
// names it (a dialog while it is shown modally), whose children are the
// controls its form describes, in drawing order, each list box as its list
// view once the view is made. installAccessibility hands Qt the factory that
// gives the form windows and the list views these objects in place of Qt's
// own, which see one blank widget.
#pragma once

#include <QAccessibleWidget>
#include <vector>

namespace forms {
class Control;
}

namespace forms::qt {

class FormWindow;

void installAccessibility();

class FormAccessible : public QAccessibleWidget {
 public:
  explicit FormAccessible(FormWindow& window);

  QString text(QAccessible::Text t) const override;
  QAccessible::Role role() const override;
  QAccessibleInterface* child(int index) const override;
  int childCount() const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;

 private:
  FormWindow& formWindow() const;
  std::vector<QAccessibleInterface*> children() const;
};

}  // namespace forms::qt

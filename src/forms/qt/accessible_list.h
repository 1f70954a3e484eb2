// The list box's view in Qt's accessibility tree: a list named as the list
// box's description says, whose items are its lines, made one by one as the
// tree asks for them (a million lines cost nothing until someone reads them)
// and dropped whenever the lines are reset or one is removed. An item is
// selected as a click on it selects it, and activated as a double-click
// activates it: the line is selected, then the box's double-click handler
// runs through the dispatch point.
#pragma once

#include <QAccessibleWidget>
#include <QPointer>
#include <unordered_map>

namespace forms::qt {

class ListBoxView;

class ListAccessible : public QAccessibleWidget {
 public:
  explicit ListAccessible(ListBoxView& view);
  ~ListAccessible() override;

  QString text(QAccessible::Text t) const override;
  QAccessibleInterface* child(int index) const override;
  int childCount() const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;

  // The lines changed: every item made so far goes.
  void dropItems();

 private:
  ListBoxView& view() const;

  mutable std::unordered_map<int, QAccessible::Id> items_;
};

class ItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  static QString activateAction() { return QStringLiteral("Activate"); }
  static QString selectAction() { return QStringLiteral("Select"); }

  ItemAccessible(ListBoxView& view, int row);
  int row() const { return row_; }

  // QAccessibleInterface
  bool isValid() const override { return !view_.isNull(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override;
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  // QAccessibleActionInterface
  QStringList actionNames() const override { return {activateAction(), selectAction()}; }
  void doAction(const QString& actionName) override;
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPointer<ListBoxView> view_;
  const int row_;
};

}  // namespace forms::qt

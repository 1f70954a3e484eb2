// The list box on screen: a QListView over a model that asks the list box
// for each visible line, so a million lines cost no widget and no string
// each. Selection flows both ways: the program's choice is shown, and the
// user's keys and clicks are reported back to the list box.
#pragma once

#include <QAbstractListModel>
#include <QListView>

#include "forms/list_box.h"

namespace forms::qt {

class ListBoxModel : public QAbstractListModel {
 public:
  explicit ListBoxModel(ListBox& box, QObject* parent) : QAbstractListModel(parent), box_(box) {}

  int rowCount(const QModelIndex& parent = {}) const override;
  QModelIndex index(int row, int column = 0, const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  void reset();
  void removeRow(int row);

 private:
  ListBox& box_;
  int shown_ = 0;  // rows the view knows of; the box may already hold fewer
};

class ListBoxView : public QListView {
 public:
  ListBoxView(ListBox& box, QWidget* parent);

  ListBox& box() const { return box_; }
  void linesReset();
  void lineRemoved(int row);
  void showSelection();
  void syncGeometry();
  // Selects a line as the user's click on it does; false for a line the
  // view does not hold.
  bool chooseLine(int row);

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void userSelected();
  void dropAccessibleLines();

  ListBox& box_;
  ListBoxModel model_;
  bool showing_ = false;  // the program is setting the selection itself
};

}  // namespace forms::qt

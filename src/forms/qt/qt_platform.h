// The dialogs port on Qt Widgets: message boxes, file dialogs, popup menus,
// modal forms, and the windows that show the forms.
//
// Closing the main form is deferred while any modal loop of ours runs
// (a box, a dialog, a menu, a modal form): those are closed first, so the
// close handler never runs underneath a handler that is still waiting for
// its box to return.
#pragma once

#include <QMessageBox>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "forms/platform.h"
#include "forms/qt/form_window.h"
#include "forms/qt/image_store.h"

namespace forms::qt {

class QtPlatform : public Platform {
 public:
  explicit QtPlatform(std::string applicationTitle);
  ~QtPlatform() override;

  // The window showing a form, made on first use.
  FormWindow& windowFor(Form& form);
  // The main form: closing it ends the program's event loop.
  void setMainForm(Form& form);
  // Before the forms themselves go: their windows go first.
  void destroyWindows() { windows_.clear(); }
  // Closes the main form as soon as no modal loop runs.
  void requestClose() override;
  bool modalOpen() const override { return modalDepth_ > 0; }
  void raiseMainForm(const Activation& activation) override;

  // Runs once, just before the first box, dialog, menu or modal form opens.
  std::function<void()> beforeFirstModal;

  // The default error report: an error box with the application's title.
  void reportError(const std::string& message);

  bool execute(OpenDialog& dialog) override;
  bool execute(SaveDialog& dialog) override;
  void errorBox(const std::string& text) override;
  void showMessage(const std::string& text) override;
  void popup(const PopupMenu& menu, int screenX, int screenY) override;
  int showModal(Form& form) override;

 private:
  class ModalScope;
  void closeWhenIdle();
  void tellModalsClosed();
  QIcon commandIcon(int index, qreal ratio);
  QWidget* ownerWindow();
  QWidget* shownMainWindow();
  void showBox(QMessageBox::Icon icon, const std::string& caption, const std::string& text);

  std::string title_;
  ImageStore images_;
  std::unordered_map<const Form*, std::unique_ptr<FormWindow>> windows_;
  Form* mainForm_ = nullptr;
  int modalDepth_ = 0;
  bool closeRequested_ = false;
};

}  // namespace forms::qt

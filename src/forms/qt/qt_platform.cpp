#include "forms/qt/qt_platform.h"

#include <utility>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "forms/dispatch.h"
#include "forms/form.h"
#include "forms/popup_menu.h"
#include "forms/qt/dialog_filter.h"
#include "forms/qt/mouse_button.h"
#include "forms/qt/window_activation.h"

namespace forms::qt {
namespace {

QString fromBytes(const std::string& bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string pathBytes(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

// Names typed for files that do not exist come back as chosen, as with any
// other name; only a folder typed alone is still opened as a folder.
class OpenFileDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

 protected:
  void accept() override {
    QStringList files = selectedFiles();
    if (files.isEmpty()) return;
    if (files.size() == 1 && QFileInfo(files.first()).isDir()) return QFileDialog::accept();
    QDialog::accept();
  }
};

// A menu whose items only the buttons its definition names choose: a press
// or release of another button over the menu does nothing there.
class ButtonRuleMenu : public QMenu {
 public:
  ButtonRuleMenu(const PopupMenu& menu, QWidget* owner) : QMenu(owner), menu_(menu) {}

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (refuse(event)) return;
    QMenu::mousePressEvent(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (refuse(event)) return;
    QMenu::mouseReleaseEvent(event);
  }

 private:
  bool refuse(QMouseEvent* event) {
    const std::optional<MouseButton> button = toButton(event->button());
    if (button && menu_.choosesWith(*button)) return false;
    if (rect().contains(event->position().toPoint())) {
      event->accept();
      return true;
    }
    return false;  // outside the menu: dismisses it as usual
  }
  const PopupMenu& menu_;
};

}  // namespace

// Counts the modal loops of ours that are running, and cancels the mouse
// capture as any modal window does when it opens.
class QtPlatform::ModalScope {
 public:
  explicit ModalScope(QtPlatform& platform) : platform_(platform) {
    if (std::function<void()> first = std::exchange(platform_.beforeFirstModal, nullptr)) first();
    cancelCaptures();
    ++platform_.modalDepth_;
  }
  ~ModalScope() {
    if (--platform_.modalDepth_ > 0) return;
    if (platform_.closeRequested_) platform_.closeWhenIdle();
    if (platform_.OnModalsClosed) platform_.tellModalsClosed();
  }

 private:
  QtPlatform& platform_;
};

QtPlatform::QtPlatform(std::string applicationTitle) : title_(std::move(applicationTitle)) {}

QtPlatform::~QtPlatform() = default;

FormWindow& QtPlatform::windowFor(Form& form) {
  auto& window = windows_[&form];
  if (!window) {
    window = std::make_unique<FormWindow>(form, images_);
    window->onCloseRequest = [this, &form] {
      if (&form == mainForm_) requestClose();
    };
  }
  return *window;
}

void QtPlatform::setMainForm(Form& form) {
  mainForm_ = &form;
  windowFor(form).onClosed = [] { QCoreApplication::quit(); };
}

void QtPlatform::requestClose() {
  closeRequested_ = true;
  if (modalDepth_ == 0) return closeWhenIdle();
  if (QWidget* popup = QApplication::activePopupWidget()) {
    popup->close();
  } else if (QWidget* modal = QApplication::activeModalWidget()) {
    modal->close();
  }
}

// A turn later, so that the handler that opened the box has returned first.
void QtPlatform::tellModalsClosed() {
  QTimer::singleShot(0, [this] {
    if (modalDepth_ == 0 && OnModalsClosed) forms::dispatch(OnModalsClosed);
  });
}

void QtPlatform::raiseMainForm(const Activation& activation) {
  if (mainForm_) raiseAndActivate(windowFor(*mainForm_), activation);
}

void QtPlatform::closeWhenIdle() {
  QTimer::singleShot(0, [this] {
    if (modalDepth_ > 0) return requestClose();
    if (mainForm_) mainForm_->close();
  });
}

void QtPlatform::reportError(const std::string& message) {
  // Like the usual report: a full stop is added unless the text ends in one
  // or in a closing bracket or other punctuation below it.
  std::string text = message;
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  showBox(QMessageBox::Critical, title_, text);
}

bool QtPlatform::execute(OpenDialog& dialog) {
  ModalScope modal(*this);
  OpenFileDialog files(shownMainWindow());
  files.setOption(QFileDialog::DontUseNativeDialog);
  files.setWindowTitle(fromBytes(dialog.title));
  setDialogFilter(files, dialog.filter);
  files.setFileMode(dialog.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  files.setAcceptMode(QFileDialog::AcceptOpen);
  if (!dialog.fileName.empty()) files.selectFile(QFile::decodeName(dialog.fileName.c_str()));
  if (files.exec() != QDialog::Accepted) return false;
  QStringList chosen = files.selectedFiles();
  if (chosen.isEmpty()) return false;
  dialog.files.clear();
  for (const QString& path : chosen) dialog.files.push_back(pathBytes(path));
  dialog.fileName = dialog.files.front();
  return true;
}

bool QtPlatform::execute(SaveDialog& dialog) {
  ModalScope modal(*this);
  QFileDialog files(shownMainWindow());
  files.setOption(QFileDialog::DontUseNativeDialog);
  files.setOption(QFileDialog::DontConfirmOverwrite);
  files.setWindowTitle(fromBytes(dialog.title));
  setDialogFilter(files, dialog.filter);
  files.setAcceptMode(QFileDialog::AcceptSave);
  files.setFileMode(QFileDialog::AnyFile);
  files.setDefaultSuffix(fromBytes(dialog.defaultExt));
  if (!dialog.fileName.empty()) files.selectFile(QFile::decodeName(dialog.fileName.c_str()));
  if (files.exec() != QDialog::Accepted || files.selectedFiles().isEmpty()) return false;
  dialog.fileName = pathBytes(files.selectedFiles().first());
  return true;
}

void QtPlatform::errorBox(const std::string& text) {
  showBox(QMessageBox::Critical, "Error", text);
}

void QtPlatform::showMessage(const std::string& text) {
  showBox(QMessageBox::NoIcon, title_, text);
}

// Every box of the program: one OK button, shown modally over the player.
void QtPlatform::showBox(QMessageBox::Icon icon, const std::string& caption,
                         const std::string& text) {
  ModalScope modal(*this);
  QMessageBox box(icon, fromBytes(caption), fromBytes(text), QMessageBox::Ok, shownMainWindow());
  box.exec();
}

void QtPlatform::popup(const PopupMenu& menu, int screenX, int screenY) {
  const MenuItem* chosen = nullptr;
  {
    ModalScope modal(*this);
    ButtonRuleMenu shown(menu, ownerWindow());
    const QScreen* screen = QGuiApplication::screenAt(QPoint(screenX, screenY));
    const qreal ratio = screen ? screen->devicePixelRatio() : qApp->devicePixelRatio();
    std::unordered_map<QAction*, const MenuItem*> items;
    for (const MenuItem* item : menu.shownItems()) {
      if (item->separator) {
        shown.addSeparator();
        continue;
      }
      QAction* action = shown.addAction(fromBytes(item->text()));
      if (menu.showIcons && item->imageIndex() >= 0) {
        action->setIcon(commandIcon(item->imageIndex(), ratio));
      }
      action->setCheckable(item->checkable());
      action->setChecked(item->checked());
      items[action] = item;
    }
    // An assistive technology's Press triggers an item without closing the
    // menu: the menu closes then, and the item counts as chosen.
    QAction* triggered = nullptr;
    QObject::connect(&shown, &QMenu::triggered, &shown, [&](QAction* action) {
      triggered = action;
      shown.close();
    });
    QAction* picked = shown.exec(QPoint(screenX, screenY));
    if (!picked) picked = triggered;
    if (picked) chosen = items[picked];
  }
  if (chosen) PopupMenu::choose(*chosen);  // after the menu has closed
}

// The 1x icon, and on a screen above ratio 1 the 2x one too: the menu draws
// whichever suits the screen it opens on.
QIcon QtPlatform::commandIcon(int index, qreal ratio) {
  QIcon icon(QPixmap::fromImage(images_.icon(index)));
  if (ratio > 1) icon.addPixmap(QPixmap::fromImage(images_.icon(index, ratio)));
  return icon;
}

int QtPlatform::showModal(Form& form) {
  ModalScope modal(*this);
  FormWindow& window = windowFor(form);
  QWidget* owner = shownMainWindow();
  if (owner && owner != &window) {
    // Qt's X11 plugin writes WM_TRANSIENT_FOR for dialogs only.
    if (window.windowType() != Qt::Dialog)
      window.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    window.winId();  // makes the window's handle, before it first shows
    window.windowHandle()->setTransientParent(owner->windowHandle());
  }
  return window.runModal();
}

// Popup menus belong to the main window.
QWidget* QtPlatform::ownerWindow() {
  if (!mainForm_) return nullptr;
  FormWindow& main = windowFor(*mainForm_);
  main.winId();
  return &main;
}

// Boxes, dialogs and modal forms are the main window's transient children
// (WM_TRANSIENT_FOR on X11, xdg-shell's set_parent on Wayland): window
// managers and compositors show them over the player, focus them and keep
// them with it. A box before the main window first shows (the start's
// playlist read) has no window to belong to, and is a window of its own.
QWidget* QtPlatform::shownMainWindow() {
  QWidget* main = ownerWindow();
  return main && main->isVisible() ? main : nullptr;
}

}  // namespace forms::qt

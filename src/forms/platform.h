// The dialogs port: what the program asks of the desktop beyond its own
// windows. The Qt adapter implements it with real dialogs; tests script it.
// Every call that shows something modal cancels the mouse capture first
// (forms::cancelCaptures), as any modal window does.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace forms {

class Form;
class PopupMenu;

// A file-open dialog's settings and its last result.
struct OpenDialog {
  std::string title;
  std::string filter;  // "Description|*.a;*.b"
  bool multiSelect = false;
  std::string fileName;  // initial name; after a confirmed showing, the (first) chosen path
  std::vector<std::string> files;  // after a confirmed showing, every chosen path
};

// What a launcher gave a start of the program so that the desktop lets the
// window it shows take the focus: a Wayland activation token
// (XDG_ACTIVATION_TOKEN) and an X11 startup notification id
// (DESKTOP_STARTUP_ID); either may be empty.
struct Activation {
  std::string token;
  std::string startupId;
};

struct SaveDialog {
  std::string title;
  std::string filter;
  std::string defaultExt;  // appended when the typed name has none
  std::string fileName;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Each returns false when the user cancels, leaving the dialog as it was.
  virtual bool execute(OpenDialog& dialog) = 0;
  virtual bool execute(SaveDialog& dialog) = 0;

  // The error message box: error icon, caption "Error", one OK button.
  virtual void errorBox(const std::string& text) = 0;
  // The plain message box: no icon, the application's title, one OK button.
  virtual void showMessage(const std::string& text) = 0;

  // Opens a popup menu with its top left corner at a screen point; returns
  // after it closed, having run the chosen item, if any.
  virtual void popup(const PopupMenu& menu, int screenX, int screenY) = 0;

  // Shows a form modally at its own left and top; returns its modal result.
  virtual int showModal(Form& form) = 0;

  // Whether a box, dialog, menu or modal form of the program is open.
  virtual bool modalOpen() const = 0;
  // Told one turn of the event loop after the last open box, dialog, menu
  // or modal form closed (through the dispatch point).
  std::function<void()> OnModalsClosed;

  // The main window shown, restored when minimised, raised and given the
  // focus, with the launcher's activation data where there is some.
  virtual void raiseMainForm(const Activation& activation) = 0;
  // Closes the main form as its exit zone does, once no modal loop runs.
  virtual void requestClose() = 0;
};

}  // namespace forms

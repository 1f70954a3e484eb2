// A scripted desktop for tests: records the boxes shown, answers dialogs from
// a script, and records popups and modal showings. Every modal call first
// cancels the mouse capture, as a real modal window does, records itself,
// then runs `whileModal`, which stands for events arriving in the box's loop.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "forms/form.h"
#include "forms/platform.h"
#include "forms/popup_menu.h"

class FakePlatform : public forms::Platform {
 public:
  struct Box {
    enum Kind { Error, Message } kind;
    std::string text;
    bool operator==(const Box&) const = default;
  };
  struct Popup {
    std::string menu;
    int x, y;
  };

  std::vector<Box> boxes;                    // error boxes and plain messages, in order
  std::vector<forms::OpenDialog> openShown;  // each open dialog as it was shown
  std::vector<forms::SaveDialog> saveShown;
  std::vector<Popup> popups;
  std::vector<std::string> modalForms;

  // Answers, one per showing; a missing or empty answer cancels.
  std::deque<std::vector<std::string>> openAnswers;
  std::deque<std::string> saveAnswers;
  struct Choice {
    std::string item;  // the name of the item released over; "" for none
    forms::MouseButton button = forms::MouseButton::Left;
  };
  std::deque<Choice> popupChoices;
  std::deque<int> modalResults;  // missing: the form's own modal result

  std::function<void()> whileModal;       // runs inside every modal call
  std::vector<forms::Activation> raises;  // each raise of the main form
  int closeRequests = 0;

  bool modalOpen() const override { return inModal_; }
  void raiseMainForm(const forms::Activation& activation) override { raises.push_back(activation); }
  void requestClose() override { ++closeRequests; }
  // As the Qt adapter does a turn after the last box closed.
  void modalsClosed() {
    if (OnModalsClosed) OnModalsClosed();
  }

  std::vector<std::string> errors() const { return texts(Box::Error); }
  std::vector<std::string> messages() const { return texts(Box::Message); }

  bool execute(forms::OpenDialog& dialog) override {
    forms::cancelCaptures();
    openShown.push_back(dialog);
    runWhileModal();
    std::vector<std::string> answer = next(openAnswers);
    if (answer.empty()) return false;
    dialog.files = answer;
    dialog.fileName = answer.front();
    return true;
  }
  bool execute(forms::SaveDialog& dialog) override {
    forms::cancelCaptures();
    saveShown.push_back(dialog);
    runWhileModal();
    std::string answer = next(saveAnswers);
    if (answer.empty()) return false;
    dialog.fileName = answer;
    return true;
  }
  void errorBox(const std::string& text) override {
    forms::cancelCaptures();
    boxes.push_back({Box::Error, text});
    runWhileModal();
  }
  void showMessage(const std::string& text) override {
    forms::cancelCaptures();
    boxes.push_back({Box::Message, text});
    runWhileModal();
  }
  void popup(const forms::PopupMenu& menu, int screenX, int screenY) override {
    forms::cancelCaptures();
    popups.push_back({menu.name, screenX, screenY});
    runWhileModal();
    Choice choice = popupChoices.empty() ? Choice{} : popupChoices.front();
    if (!popupChoices.empty()) popupChoices.pop_front();
    if (!menu.choosesWith(choice.button)) return;  // the menu closes, nothing chosen
    for (const forms::MenuItem* item : menu.shownItems()) {
      if (!choice.item.empty() && item->name == choice.item) {
        forms::PopupMenu::choose(*item);
        break;
      }
    }
  }
  int showModal(forms::Form& form) override {
    forms::cancelCaptures();
    modalForms.push_back(form.name());
    runWhileModal();
    if (modalResults.empty()) return form.modalResult();
    int result = modalResults.front();
    modalResults.pop_front();
    return result;
  }

 private:
  // A box opened from inside the hook does not run it again.
  void runWhileModal() {
    if (!whileModal || inModal_) return;
    inModal_ = true;
    try {
      whileModal();
    } catch (...) {
      inModal_ = false;
      throw;
    }
    inModal_ = false;
  }
  template <typename T>
  static T next(std::deque<T>& answers) {
    if (answers.empty()) return T();
    T answer = std::move(answers.front());
    answers.pop_front();
    return answer;
  }
  std::vector<std::string> texts(Box::Kind kind) const {
    std::vector<std::string> found;
    for (const Box& box : boxes) {
      if (box.kind == kind) found.push_back(box.text);
    }
    return found;
  }

  bool inModal_ = false;
};

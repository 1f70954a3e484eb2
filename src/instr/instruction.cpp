#include "instr/instruction.h"

Tinstruction::Tinstruction(forms::Platform& platform)
    : Form("instruction", {213, 97, 571, 287}),
      Shape1(*this, "Shape1", {0, 0, 571, 287}),
      Image1(*this, "Image1", {2, 2, 567, 284}, "skin/instruction.jpg"),
      helpbut(*this, "helpbut", {520, 265, 45, 17}),
      closebut(*this, "closebut", {452, 264, 55, 17}),
      platform_(platform) {
  caption = "instruction";
  accessibleName = "Instruction";  // as the about menu's item names it
  helpbut.accessible.role = forms::AccessibleRole::Button;
  helpbut.accessible.name = "Help";
  closebut.accessible.role = forms::AccessibleRole::Button;
  closebut.accessible.name = "Close";
  helpbut.hint = "Open Help Window";
  helpbut.OnClick = [this] { helpbutClick(); };
  closebut.hint = "Close Window";
  closebut.OnClick = [this] { closebutClick(); };
}

int Tinstruction::ShowModal() {
  setModalResult(0);
  return platform_.showModal(*this);
}

/*
 * Builds the instruction window from the shared geometry table, gives each zone an accessible
 * role, name, hint and click handler, and shows the window modally through the platform.
 */
#include "instr/instruction.h"

#include "instr/instruction_geometry.h"

namespace geometry = instruction_geometry;

Tinstruction::Tinstruction(forms::Platform& platform)
    : Form("instruction", geometry::kWindow),
      Shape1(*this, geometry::Shape1.name, geometry::Shape1.rect),
      Image1(*this, geometry::Image1.name, geometry::Image1.rect, "skin/instruction.jpg"),
      helpbut(*this, geometry::helpbut.name, geometry::helpbut.rect),
      closebut(*this, geometry::closebut.name, geometry::closebut.rect),
      platform_(platform) {
  caption = "instruction";
  accessibleName = "Instruction";  // as the about menu's item names it
  helpbut.accessible.role = forms::AccessibleRole::Button;
  helpbut.accessible.name = "Help";
  closebut.accessible.role = forms::AccessibleRole::Button;
  closebut.accessible.name = "Close";
  helpbut.hint = "Open Help Window";
  // The zones are members of this form, so the captured this lives as long as they do.
  helpbut.OnClick = [this] { helpbutClick(); };
  closebut.hint = "Close Window";
  closebut.OnClick = [this] { closebutClick(); };
}

int Tinstruction::ShowModal() {
  // Cleared first so that a result of 1 left by an earlier Close does not carry into this showing.
  setModalResult(0);
  return platform_.showModal(*this);
}

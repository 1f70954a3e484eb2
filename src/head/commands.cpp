/*
 * Gives every command and hot zone its handler and holds the command handlers themselves, which
 * mostly pass the action's checked state or the press on to Engine, the engine FormCreate makes.
 * The constructor calls defineCommands and then wireZones, once all controls and actions exist. A
 * menu item or shortcut reaches a handler through its action's OnExecute. A click on a painted
 * zone calls the same handler straight from wireZones, so both paths end in the same engine call.
 */
#include "head/head_form.h"

// Each lambda captures this, so the actions must not run their handlers once the form is gone.
void THeadForm::defineCommands() {
  repeatone.OnExecute = [this] { repeatoneExecute(); };
  repeatall.OnExecute = [this] { repeatallExecute(); };
  Rand.OnExecute = [this] { RandExecute(); };
  Play.OnExecute = [this] { PlayExecute(); };
  Pause.OnExecute = [this] { PauseExecute(); };
  Stop.OnExecute = [this] { StopExecute(); };
  next.OnExecute = [this] { nextExecute(); };
  prev.OnExecute = [this] { prevExecute(); };
  showlist.OnExecute = [this] { showlistExecute(); };
  loadlist.OnExecute = [this] { loadlistExecute(); };
  savelist.OnExecute = [this] { savelistExecute(); };
  newlist.OnExecute = [this] { newlistExecute(); };
  deleteitem.OnExecute = [this] { deleteitemExecute(); };
  additems.OnExecute = [this] { additemsExecute(); };
  numberslist.OnExecute = [this] { numberslistExecute(); };
}

// Zone clicks call the handlers directly; only the Repeat and Play List zones
// flip their command's mark first.
void THeadForm::wireZones() {
  playbut.OnClick = [this] { PlayExecute(); };
  // Toggles the pause on the engine just as PauseExecute does, without going through the Pause
  // action.
  pausebut.OnClick = [this] { Engine->TogglePause(); };
  stopbut.OnClick = [this] { StopExecute(); };
  prevlab.OnClick = [this] { prevExecute(); };
  nextlab.OnClick = [this] { nextExecute(); };
  // The mark is flipped before the handler runs because repeatoneExecute reads checked(). Without
  // the flip, a click would only re-apply the old state.
  repeatbut.OnClick = [this] {
    repeatone.setChecked(!repeatone.checked());
    repeatoneExecute();
  };
  plsh.OnClick = [this] {
    showlist.setChecked(!showlist.checked());
    showlistExecute();
  };
  addbut.OnClick = [this] { additemsExecute(); };
  delbut.OnClick = [this] { deleteitemExecute(); };
  savebut.OnClick = [this] { savelistExecute(); };
  loadbut.OnClick = [this] { loadlistExecute(); };
  newbut.OnClick = [this] { newlistExecute(); };
  // Each menu opens at its own horizontal offset, passed to popupAt as offsetX.
  menu.OnClick = [this] { popupAt(popmnu, 3); };
  optionsmnu.OnClick = [this] { popupAt(optmnu, 114); };
  abomnu.OnClick = [this] { popupAt(aboutmnu, 194); };
  minbut.OnClick = [this] { minimize(); };
  exitbut.OnClick = [this] { close(); };
  // The grip's down, move and up events together make a window drag.
  moove.OnMouseDown = [this](forms::MouseButton b, int x, int y) { mooveMouseDown(b, x, y); };
  moove.OnMouseMove = [this](int x, int y) { mooveMouseMove(x, y); };
  moove.OnMouseUp = [this](forms::MouseButton b, int x, int y) { mooveMouseUp(b, x, y); };
  pos.OnMouseDown = [this](forms::MouseButton b, int x, int y) { posMouseDown(b, x, y); };
  positioner.OnMouseDown = [this](forms::MouseButton b, int x, int y) {
    positionerMouseDown(b, x, y);
  };
  vollab.OnMouseDown = [this](forms::MouseButton b, int x, int y) { vollabMouseDown(b, x, y); };
  vol.OnMouseDown = [this](forms::MouseButton b, int x, int y) { volMouseDown(b, x, y); };
  list.OnDblClick = [this] { listDblClick(); };
}

void THeadForm::repeatoneExecute() {
  // The "*" label mirrors the action's mark, so it shows only while Repeat One is on.
  repeatim.setVisible(repeatone.checked());
  Engine->SetRepeatOne(repeatone.checked());
}

void THeadForm::repeatallExecute() {
  Engine->SetRepeatAll(repeatall.checked());
}
void THeadForm::RandExecute() {
  Engine->SetShuffle(Rand.checked());
}
void THeadForm::PlayExecute() {
  Engine->PlayPressed();
}
void THeadForm::PauseExecute() {
  Engine->TogglePause();
}

void THeadForm::StopExecute() {
  Engine->StopPlayback();
  // The seek knob returns to kKnobHome (left 99), since a stopped player has no position to show.
  positioner.setLeft(kKnobHome);
}

void THeadForm::nextExecute() {
  Engine->NextTrack();
}
void THeadForm::prevExecute() {
  Engine->PrevTrack();
}
void THeadForm::newlistExecute() {
  Engine->ClearPlaylist();
}
void THeadForm::deleteitemExecute() {
  Engine->DeleteSelected();
}
void THeadForm::numberslistExecute() {
  Engine->SetShowNumbers(numberslist.checked());
}
void THeadForm::listDblClick() {
  Engine->PlayIndex(list.itemIndex());
}

// The caption is refreshed first, and player_ hears of the change only when it is set.
void THeadForm::playerChanged() {
  showOpenFileInCaption();
  if (player_) player_->stateChanged();
}

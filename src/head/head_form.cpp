/*
 * Builds the main window in one go. The first constructor begins the start's read of cur.lst from
 * the executable's path, then delegates to the second, which takes that begun read. The second
 * places every control from head_geometry and adds each command to ActionList1 through the command
 * and toggle helpers. It then wires handlers, the volume hook and the close, and keeps the save
 * folder and the pending read. The start list is taken into the engine before the first input and
 * again at the close; takeStartList acts only once.
 */
#include "head/head_form.h"

#include <utility>

#include "head/head_geometry.h"

namespace {

namespace place = head_geometry;
using forms::Cursor;
using forms::Font;
using forms::kNavy;

// A plain command: not checkable, unchecked, in group 0, with its picture index.
forms::ActionDefinition command(std::string name, std::string category, std::string caption,
                                int imageIndex) {
  return {std::move(name), std::move(category), std::move(caption), false, false, 0, imageIndex};
}

// A checkable command with its starting mark, its group and its picture index.
forms::ActionDefinition toggle(std::string name, std::string category, std::string caption,
                               bool checked, int group, int imageIndex) {
  return {std::move(name), std::move(category), std::move(caption), true, checked,
          group,           imageIndex};
}

}  // namespace

// beginStart runs as the argument is built, so the read of cur.lst is already under way on its own
// thread before any control is made.
THeadForm::THeadForm(forms::Platform& platform, media::MediaDevice& device,
                     volume::WaveOut& waveOut, Tinstruction& instruction,
                     const std::string& executablePath)
    : THeadForm(platform, device, waveOut, instruction, autosave::beginStart(executablePath)) {}

// Members are built in the header's order, not this list's. ActionList1 is declared before the
// action references, so it already exists when each add() binds one of them.
THeadForm::THeadForm(forms::Platform& platform, media::MediaDevice& device,
                     volume::WaveOut& waveOut, Tinstruction& instruction,
                     autosave::BegunStart start)
    : Form("HeadForm", place::kWindow),
      fon(*this, place::fon.name, place::fon.rect, "skin/header.jpg"),
      vollab(*this, place::vollab.name, place::vollab.rect),
      Image2(*this, place::Image2.name, place::Image2.rect, "skin/panel.jpg"),
      pos(*this, place::pos.name, place::pos.rect),
      playbut(*this, place::playbut.name, place::playbut.rect),
      exitbut(*this, place::exitbut.name, place::exitbut.rect),
      pausebut(*this, place::pausebut.name, place::pausebut.rect),
      stopbut(*this, place::stopbut.name, place::stopbut.rect),
      namefile(*this, place::namefile.name, place::namefile.rect, "Select file to play",
               Font{"Liberation Sans", 13, true}, kNavy),
      minbut(*this, place::minbut.name, place::minbut.rect),
      plsh(*this, place::plsh.name, place::plsh.rect),
      menu(*this, place::menu.name, place::menu.rect),
      addbut(*this, place::addbut.name, place::addbut.rect),
      status(*this, place::status.name, place::status.rect, "Stopped",
             Font{"Liberation Sans", 15, true}, kNavy),
      delbut(*this, place::delbut.name, place::delbut.rect),
      savebut(*this, place::savebut.name, place::savebut.rect),
      loadbut(*this, place::loadbut.name, place::loadbut.rect),
      newbut(*this, place::newbut.name, place::newbut.rect),
      abomnu(*this, place::abomnu.name, place::abomnu.rect),
      optionsmnu(*this, place::optionsmnu.name, place::optionsmnu.rect),
      positioner(*this, place::positioner.name, place::positioner.rect, "skin/knob.jpg"),
      repeatim(*this, place::repeatim.name, place::repeatim.rect, "*",
               Font{"Liberation Sans", 21, true}, kNavy),
      prevlab(*this, place::prevlab.name, place::prevlab.rect),
      repeatbut(*this, place::repeatbut.name, place::repeatbut.rect),
      nextlab(*this, place::nextlab.name, place::nextlab.rect),
      moove(*this, place::moove.name, place::moove.rect),
      vol(*this, place::vol.name, place::vol.rect, "skin/knob.jpg"),
      list(*this, place::list.name, place::list.rect),
      mplayer(device),
      postimer(50, true),
      repeatone(ActionList1.add(toggle("repeatone", "repeat", "Repeat One", false, 1, 5))),
      repeatall(ActionList1.add(toggle("repeatall", "repeat", "Repeat All", true, 2, 5))),
      Rand(ActionList1.add(toggle("Rand", "repeat", "Shuffle", false, 3, 6))),
      Play(ActionList1.add(command("Play", "Controls", "Play", 0))),
      Pause(ActionList1.add(command("Pause", "Controls", "Pause", 1))),
      Stop(ActionList1.add(command("Stop", "Controls", "Stop", 3))),
      next(ActionList1.add(command("next", "Controls", "Next", 4))),
      prev(ActionList1.add(command("prev", "Controls", "Previous", 2))),
      showlist(ActionList1.add(toggle("showlist", "list", "Playlist", false, 3, 7))),
      loadlist(ActionList1.add(command("loadlist", "list", "Load Playlist", 9))),
      savelist(ActionList1.add(command("savelist", "list", "Save Playlist", 8))),
      newlist(ActionList1.add(command("newlist", "list", "New Playlist", 10))),
      deleteitem(ActionList1.add(command("deleteitem", "list", "Delete", 11))),
      additems(ActionList1.add(command("additems", "list", "Add", 12))),
      numberslist(ActionList1.add(toggle("numberslist", "list", "Song Numbers", true, 4, 13))),
      platform_(platform),
      waveOut_(waveOut),
      instruction_(instruction),
      engineDevice_(device,
                    [this] {
                      if (Engine) showOpenFileInCaption();  // none once closed
                      // The device hook also tells the player each time the device acts.
                      player_->deviceActed();
                    }),
      player_(std::make_unique<head::HeadPlayer>(*this, platform)) {
  // The save folder and the pending read move out of the begun start; the read keeps running on
  // its thread.
  autosaveFolder_ = std::move(start.saveFolder);
  autosaveRead_ = std::move(start.read);
  caption = "Orvane";  // the title task lists show; the form keeps its name
  namefile.cursor = Cursor::Default;
  status.cursor = Cursor::Default;
  vollab.cursor = Cursor::Default;
  moove.cursor = Cursor::SizeAll;
  vol.cursor = Cursor::Hand;
  pos.hint = "Positioner";
  // Repeat One starts unchecked, so its "*" starts hidden. This matches what repeatoneExecute
  // would show.
  repeatim.setVisible(false);
  // Saved playlists default to the same "lst" extension that cur.lst uses.
  Save.defaultExt = "lst";
  aboutText = [] { return std::string("Orvane"); };

  defineCommands();
  defineMenus();
  wireZones();
  describeForAssistiveTechnology();
  postimer.OnTimer = [this] { postimerTimer(); };
  // The timer asks postimerDue how long to wait, so it can sleep while nothing would move.
  postimer.due = [this] { return postimerDue(); };
  waveOut_.OnVolumeChange = [this] { volumeChanged(); };
  // Taking the list before any input means a press, a remote's command or dropped files acts on
  // the list as read. The call does nothing after the first time.
  beforeInput = [this] { takeStartList(); };
  // The list as read first, so that files waiting at the close join it.
  OnClose = [this] {
    // Taking the list is a no-op if it was already taken; otherwise it waits for the read here
    // before FormClose saves.
    takeStartList();
    FormClose();
  };
}

THeadForm::~THeadForm() {
  // waveOut_ is held by reference and kept outside the form, and its hook captures this. Clearing
  // the hook first stops a later volume change from calling into a destroyed form.
  waveOut_.OnVolumeChange = nullptr;
  Engine.reset();  // it lets go of the device it drives, which goes next
}

std::string THeadForm::AutosavePath() const {
  // The saves' folder keeps its trailing delimiter, so appending the name alone gives the full
  // path.
  return autosaveFolder_ + "cur.lst";
}

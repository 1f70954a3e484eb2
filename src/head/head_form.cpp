#include "head/head_form.h"

#include "head/autosave_location.h"

namespace {

using forms::Cursor;
using forms::Font;
using forms::kNavy;

forms::ActionDefinition command(std::string name, std::string category, std::string caption,
                                int imageIndex) {
  return {std::move(name), std::move(category), std::move(caption), false, false, 0, imageIndex};
}

forms::ActionDefinition toggle(std::string name, std::string category, std::string caption,
                               bool checked, int group, int imageIndex) {
  return {std::move(name), std::move(category), std::move(caption), true, checked,
          group,           imageIndex};
}

}  // namespace

THeadForm::THeadForm(forms::Platform& platform, media::MediaDevice& device,
                     volume::WaveOut& waveOut, Tinstruction& instruction,
                     std::string executablePath)
    : Form("HeadForm", {444, 5, 340, 557}),
      fon(*this, "fon", {0, 0, 345, 145}, "skin/header.jpg"),
      vollab(*this, "vollab", {184, 88, 77, 17}),
      Image2(*this, "Image2", {0, 142, 353, 441}, "skin/panel.jpg"),
      pos(*this, "pos", {97, 125, 168, 9}),
      playbut(*this, "playbut", {274, 80, 57, 14}),
      exitbut(*this, "exitbut", {317, 1, 17, 15}),
      pausebut(*this, "pausebut", {266, 100, 72, 14}),
      stopbut(*this, "stopbut", {274, 120, 55, 13}),
      namefile(*this, "namefile", {24, 40, 290, 17}, "Select file to play",
               Font{"Liberation Sans", 13, true}, kNavy),
      minbut(*this, "minbut", {296, 1, 17, 14}),
      plsh(*this, "plsh", {2, 125, 85, 13}),
      menu(*this, "menu", {0, 1, 105, 17}),
      addbut(*this, "addbut", {24, 532, 41, 15}),
      status(*this, "status", {88, 88, 89, 17}, "Stopped", Font{"Liberation Sans", 15, true},
             kNavy),
      delbut(*this, "delbut", {75, 533, 41, 20}),
      savebut(*this, "savebut", {144, 536, 54, 8}),
      loadbut(*this, "loadbut", {208, 533, 54, 11}),
      newbut(*this, "newbut", {272, 533, 41, 11}),
      abomnu(*this, "abomnu", {194, 3, 63, 13}),
      optionsmnu(*this, "optionsmnu", {114, 3, 70, 13}),
      positioner(*this, "positioner", {99, 123, 6, 14}, "skin/knob.jpg"),
      repeatim(*this, "repeatim", {2, 107, 15, 15}, "*", Font{"Liberation Sans", 21, true}, kNavy),
      prevlab(*this, "prevlab", {104, 110, 49, 10}),
      repeatbut(*this, "repeatbut", {20, 108, 60, 14}),
      nextlab(*this, "nextlab", {208, 110, 49, 10}),
      moove(*this, "moove", {256, 5, 40, 13}),
      vol(*this, "vol", {185, 90, 6, 14}, "skin/knob.jpg"),
      list(*this, "list", {24, 168, 289, 361}),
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
      autosaveFolder_(autosave::folderFor(autosave::surroundingsOf(executablePath))),
      engineDevice_(device, [this] { player_->deviceActed(); }),
      player_(std::make_unique<head::HeadPlayer>(*this)) {
  caption = "HeadForm";
  namefile.cursor = Cursor::Default;
  status.cursor = Cursor::Default;
  vollab.cursor = Cursor::Default;
  moove.cursor = Cursor::SizeAll;
  vol.cursor = Cursor::Hand;
  pos.hint = "Positioner";
  repeatim.setVisible(false);
  Save.defaultExt = "lst";
  aboutText = [] { return std::string("Orvane"); };

  defineCommands();
  defineMenus();
  wireZones();
  postimer.OnTimer = [this] { postimerTimer(); };
  postimer.needed = [this] { return postimerNeeded(); };
  waveOut_.OnVolumeChange = [this] { volumeChanged(); };
  OnClose = [this] { FormClose(); };
}

THeadForm::~THeadForm() {
  waveOut_.OnVolumeChange = nullptr;
  Engine.reset();  // it lets go of the device it drives, which goes next
}

std::string THeadForm::AutosavePath() const {
  return autosaveFolder_ + "cur.lst";
}

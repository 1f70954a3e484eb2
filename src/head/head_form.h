// The main window: a borderless window drawn by two pictures, with invisible
// hot zones over the painted words. This class is the window's definition
// (its controls in drawing order, its commands, menus and dialogs) and the
// handlers the controls run; the handlers live in files by concern:
// commands.cpp, menus.cpp, playlist_dialogs.cpp, window_grip.cpp,
// seek_bar.cpp, volume_slider.cpp, lifecycle.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "advplayer/orvane.h"
#include "forms/action.h"
#include "forms/control.h"
#include "forms/form.h"
#include "forms/list_box.h"
#include "forms/platform.h"
#include "forms/popup_menu.h"
#include "forms/timer.h"
#include "head/head_player.h"
#include "head/observed_device.h"
#include "instr/instruction.h"
#include "media/media_device.h"
#include "volume/wave_out.h"

class THeadForm : public forms::Form {
 public:
  static constexpr int kCollapsedHeight = 142;
  static constexpr int kExpandedHeight = 567;
  static constexpr int kKnobHome = 99;

  THeadForm(forms::Platform& platform, media::MediaDevice& mplayer, volume::WaveOut& waveOut,
            Tinstruction& instruction, std::string executablePath);
  ~THeadForm() override;

  void FormCreate();
  void FormClose();
  std::string AutosavePath() const;  // chosen once, at construction

  // Controls, in drawing order: later ones are drawn over earlier ones.
  forms::Picture fon;
  forms::Zone vollab;
  forms::Picture Image2;
  forms::Zone pos;
  forms::Zone playbut;
  forms::Zone exitbut;
  forms::Zone pausebut;
  forms::Zone stopbut;
  forms::Label namefile;
  forms::Zone minbut;
  forms::Zone plsh;
  forms::Zone menu;
  forms::Zone addbut;
  forms::Label status;
  forms::Zone delbut;
  forms::Zone savebut;
  forms::Zone loadbut;
  forms::Zone newbut;
  forms::Zone abomnu;
  forms::Zone optionsmnu;
  forms::Picture positioner;
  forms::Label repeatim;
  forms::Zone prevlab;
  forms::Zone repeatbut;
  forms::Zone nextlab;
  forms::Zone moove;
  forms::Picture vol;
  forms::ListBox list;

  media::MediaDevice& mplayer;
  forms::Timer postimer;

  forms::ActionList ActionList1;
  forms::Action& repeatone;
  forms::Action& repeatall;
  forms::Action& Rand;
  forms::Action& Play;
  forms::Action& Pause;
  forms::Action& Stop;
  forms::Action& next;
  forms::Action& prev;
  forms::Action& showlist;
  forms::Action& loadlist;
  forms::Action& savelist;
  forms::Action& newlist;
  forms::Action& deleteitem;
  forms::Action& additems;
  forms::Action& numberslist;

  forms::PopupMenu popmnu;
  forms::PopupMenu optmnu;
  forms::PopupMenu aboutmnu;

  forms::OpenDialog Open;
  forms::SaveDialog Save;

  std::unique_ptr<Orvane> Engine;
  int32_t VolumeDevice = -1;
  int32_t DragStartX = 0;
  int32_t DragStartY = 0;

  // What the About item shows, asked each time it is chosen.
  std::function<std::string()> aboutText;

  // Commands.
  void repeatoneExecute();
  void repeatallExecute();
  void RandExecute();
  void PlayExecute();
  void PauseExecute();
  void StopExecute();
  void nextExecute();
  void prevExecute();
  void showlistExecute();
  void loadlistExecute();
  void savelistExecute();
  void newlistExecute();
  void deleteitemExecute();
  void additemsExecute();
  void numberslistExecute();

  // Window gestures.
  void mooveMouseDown(forms::MouseButton button, int x, int y);
  void mooveMouseMove(int x, int y);
  void mooveMouseUp(forms::MouseButton button, int x, int y);
  void listDblClick();

  // Seek bar.
  void posMouseDown(forms::MouseButton button, int x, int y);
  void positionerMouseDown(forms::MouseButton button, int x, int y);
  void positionerMouseMove(int x, int y);
  void positionerMouseUp(forms::MouseButton button, int x, int y);

  // Volume slider.
  void ChooseVolumeDevice();
  void vollabMouseDown(forms::MouseButton button, int x, int y);
  void volMouseDown(forms::MouseButton button, int x, int y);
  void volMouseMove(int x, int y);
  void volMouseUp(forms::MouseButton button, int x, int y);

  void postimerTimer();
  // Whether a tick has anything to move: a file plays (the seek knob), or a
  // volume drag is on or a written volume awaits its tick (the volume knob).
  bool postimerNeeded();

  // The player as remote controls see it; its hook tells of every change.
  head::Player& player() { return *player_; }
  // Something the player shows may have changed (called where it changes).
  void playerChanged();
  // As the seek bar does it: seek, then play on.
  void seekPlaying(int32_t position);
  // As the slider does it: the level on both channels.
  void writeVolumeLevel(int32_t level);
  // The level (0..255) of the system volume the knob was last placed from;
  // before any reading, the level of the knob's place.
  int32_t shownVolumeLevel() const;
  // The level last read from the volume device; none while it does not answer.
  std::optional<int32_t> knownVolumeLevel() const;
  uint64_t openSerial() const { return engineDevice_.opens(); }

 private:
  void defineCommands();
  void defineMenus();
  void wireZones();
  void popupAt(const forms::PopupMenu& popup, int offsetX);
  void seekTick();
  void volumeTick();
  void volumeChanged();
  int32_t volumeKnobLevel() const;
  void endSeekDrag();
  void endVolumeDrag();

  forms::Platform& platform_;
  volume::WaveOut& waveOut_;
  Tinstruction& instruction_;
  std::string autosaveFolder_;       // where cur.lst is read and written
  bool following_ = false;           // the grip is dragging the window
  bool autosaveLeftUnread_ = false;  // the start did not read all of cur.lst
  int32_t shownVolumeLevel_ = -1;
  bool volumeAnswers_ = false;         // the last reading of the volume device succeeded
  int32_t seenLength_ = -1;            // the open entry's length at the last tick
  head::ObservedDevice engineDevice_;  // the device as the engine drives it
  std::unique_ptr<head::HeadPlayer> player_;
  bool volumeTickPending_ = false;  // the knob has a volume to show at the next tick
};

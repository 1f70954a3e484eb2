// The main window: a borderless window drawn by two pictures, with invisible
// hot zones over the painted words. This class is the window's definition
// (its controls in drawing order, its commands, menus and dialogs) and the
// handlers the controls run; the handlers live in files by concern:
// commands.cpp, menus.cpp, playlist_dialogs.cpp, window_grip.cpp,
// seek_bar.cpp, volume_slider.cpp, lifecycle.cpp.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "advplayer/orvane.h"
#include "forms/action.h"
#include "forms/control.h"
#include "forms/form.h"
#include "forms/list_box.h"
#include "forms/platform.h"
#include "forms/popup_menu.h"
#include "forms/timer.h"
#include "head/autosave_read.h"
#include "head/desktop_files.h"
#include "head/head_player.h"
#include "head/list_reads.h"
#include "head/observed_device.h"
#include "head/panel_placement.h"
#include "instr/instruction.h"
#include "media/media_device.h"
#include "volume/wave_out.h"

// The main window, the form named HeadForm; its caption is "Orvane", or
// "<entry> - Orvane" while an entry plays (head/window_title.h).
class THeadForm : public forms::Form {
 public:
  static constexpr int kCollapsedHeight = 142;
  static constexpr int kExpandedHeight = 567;
  static constexpr int kKnobHome = 99;

  // The window of the executable at `executablePath`, which keeps its
  // playlist as that executable's does; the first form begins the start's
  // read of cur.lst itself, the second takes one begun earlier.
  THeadForm(forms::Platform& platform, media::MediaDevice& mplayer, volume::WaveOut& waveOut,
            Tinstruction& instruction, const std::string& executablePath);
  THeadForm(forms::Platform& platform, media::MediaDevice& mplayer, volume::WaveOut& waveOut,
            Tinstruction& instruction, autosave::BegunStart start);
  ~THeadForm() override;

  void FormCreate();
  void FormClose();
  // Takes the list the start read into the engine, once, waiting for the
  // read if need be. FormCreate takes it, or, where a long read is under
  // way, the window shows first and takes it once the read ends; a press,
  // a remote's command, a desktop's files or the close meanwhile takes it
  // first, so that each acts on the list as read.
  void takeStartList();
  std::string AutosavePath() const;  // chosen once, at construction

  // Controls, in drawing order: later ones are drawn over earlier ones.
  forms::Picture fon;         // the header picture, the whole collapsed window
  forms::Zone vollab;         // the volume track
  forms::Picture Image2;      // the playlist panel's picture, below the header
  forms::Zone pos;            // the seek track
  forms::Zone playbut;        // Play
  forms::Zone exitbut;        // closes the program
  forms::Zone pausebut;       // Pause
  forms::Zone stopbut;        // Stop
  forms::Label namefile;      // the open entry's title
  forms::Zone minbut;         // minimises the window
  forms::Zone plsh;           // Play List: shows or hides the playlist panel
  forms::Zone menu;           // the program's name: opens the head menu
  forms::Zone addbut;         // Add
  forms::Label status;        // Playing, Paused or Stopped
  forms::Zone delbut;         // Del
  forms::Zone savebut;        // Save Playlist
  forms::Zone loadbut;        // Load Playlist
  forms::Zone newbut;         // New Playlist
  forms::Zone abomnu;         // About: opens the about menu
  forms::Zone optionsmnu;     // Options: opens the options menu
  forms::Picture positioner;  // the seek knob
  forms::Label repeatim;      // the "*" shown while Repeat One is on
  forms::Zone prevlab;        // Previous
  forms::Zone repeatbut;      // Repeat: Repeat One on or off
  forms::Zone nextlab;        // Next
  forms::Zone moove;          // the grip: dragging it moves the window
  forms::Picture vol;         // the volume knob
  forms::ListBox list;        // the playlist's lines

  media::MediaDevice& mplayer;  // the media device everything plays through
  forms::Timer postimer;        // places the seek and volume knobs, 50 ms apart at the least

  forms::ActionList ActionList1;  // the window's commands
  forms::Action& repeatone;
  forms::Action& repeatall;
  forms::Action& Rand;  // Shuffle
  forms::Action& Play;
  forms::Action& Pause;
  forms::Action& Stop;
  forms::Action& next;
  forms::Action& prev;
  forms::Action& showlist;  // Playlist: the panel shown
  forms::Action& loadlist;
  forms::Action& savelist;
  forms::Action& newlist;
  forms::Action& deleteitem;
  forms::Action& additems;
  forms::Action& numberslist;  // Song Numbers

  forms::PopupMenu popmnu;    // the head menu
  forms::PopupMenu optmnu;    // the options menu
  forms::PopupMenu aboutmnu;  // the about menu

  forms::OpenDialog Open;
  forms::SaveDialog Save;

  std::unique_ptr<Orvane> Engine;  // the engine, made by FormCreate, gone after FormClose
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
  // How long until a tick has something to show: the seek knob's next pixel
  // while a file plays, at once while a volume drag is on or a written volume
  // awaits its tick; none when nothing would move.
  std::optional<int> postimerDue();

  // The player as remote controls see it; its hook tells of every change.
  head::Player& player() { return *player_; }
  // The start's own files are in: the player takes other starts' files now.
  void playerStarted() { player_->started(); }
  // Something the player shows may have changed (called where it changes).
  void playerChanged();
  // Files the desktop hands over (paths or file:// URIs: media files,
  // folders, playlists), added at the end or before entry `insertBefore`;
  // with `play`, the first of them plays. What cannot be added is told on
  // standard error.
  // The items are read off the window's thread where `readPlaylistsWith`
  // gave a way back to it (head/list_reads.h), and join the list in turn;
  // `done` then hears whether anything was added, and what was refused.
  using DesktopFilesTaken = std::function<void(bool added, std::vector<DesktopRefusal> refused)>;
  void openDesktopFiles(const std::vector<std::string>& items, bool play, int insertBefore = -1,
                        DesktopFilesTaken done = {});
  void readPlaylistsWith(head::ListReads::Post post) {
    listReads_.setPost(post);
    post_ = std::move(post);
  }
  // As the seek bar does it: seek, then play on.
  void seekPlaying(int32_t position);
  // As the slider does it: the level on both channels.
  void writeVolumeLevel(int32_t level);
  // The level (0..255) of the system volume the knob was last placed from;
  // before any reading, the level of the knob's place.
  int32_t shownVolumeLevel() const;
  // The level last read from the volume device; none while it does not answer.
  std::optional<int32_t> knownVolumeLevel() const;
  uint64_t openCount() const { return engineDevice_.opens(); }
  // A remote's open that failed, by the open count then: the report of the
  // play that open cut short finds nothing open, and a remote shows no box
  // for it (the window's own failed open shows the device's error).
  void remoteOpenFailed() { remoteOpenFailedAt_ = openCount(); }

 private:
  void describeForAssistiveTechnology();
  forms::SliderValue seekValue();
  void seekToSeconds(double seconds);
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
  void showOpenFileInCaption();
  bool insertDesktopFiles(PathList entries, bool play, int insertBefore, bool quiet);
  bool takeStartListWhenRead();

  forms::Platform& platform_;
  volume::WaveOut& waveOut_;
  Tinstruction& instruction_;
  std::string autosaveFolder_;  // where cur.lst is written
  bool following_ = false;      // the grip is dragging the window
  std::optional<uint64_t> remoteOpenFailedAt_;
  bool autosaveLeftUnread_ = false;  // the start did not read all of cur.lst
  FileStamp autosaveAsRead_;         // cur.lst as the start found it, to see another's save

  autosave::PendingStartRead autosaveRead_;  // begun before construction, see takeStartList
  std::chrono::steady_clock::time_point autosaveWaitFrom_;  // FormCreate: the read's wait began
  bool startListTaken_ = false;
  head::ListReads listReads_;   // Load's and the desktop's playlists, read off this thread
  head::ListReads::Post post_;  // runs a function on this thread, from any thread
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // what a posted function looks at

  int32_t shownVolumeLevel_ = -1;
  bool volumeAnswers_ = false;         // the last reading of the volume device succeeded
  int32_t seenLength_ = -1;            // the open entry's length at the last tick
  head::ObservedDevice engineDevice_;  // the device as the engine drives it
  std::unique_ptr<head::HeadPlayer> player_;
  bool volumeTickPending_ = false;  // the knob has a volume to show at the next tick
  PanelPlacement panelPlacement_;
};

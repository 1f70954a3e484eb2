// The player engine: the playlist, the list box that shows it, the playlist
// files, and the transport over the media device. One object lives from the
// main window's creation to its close. It holds references to the device,
// the list box and the two labels, which the main window owns, and owns only
// its paths.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "advplayer/path_list.h"
#include "advplayer/playlist_file.h"
#include "forms/control.h"
#include "forms/list_box.h"
#include "forms/platform.h"
#include "media/media_device.h"

// The engine, named after the program.
class Orvane {
 public:
  // The platform shows the engine's message boxes.
  Orvane(media::MediaDevice& device, forms::ListBox& list, forms::Label& title,
         forms::Label& status, forms::Platform& platform);
  ~Orvane();
  Orvane(const Orvane&) = delete;
  Orvane& operator=(const Orvane&) = delete;

  // The playlist and its list box.
  void AddFiles(const PathList& files);
  void AddFiles(PathList&& files);  // the same, without copying into an empty playlist
  void AddFiles(const std::vector<std::string>& files);
  // Inserts before entry `before` (past the end: appends); the selected line
  // and CurrentIndex keep naming the entries they named.
  void InsertFiles(size_t before, const PathList& files);
  void RefreshList();
  void ClearPlaylist();
  void DeleteSelected();
  void SetShowNumbers(bool show);
  std::string LineText(int index) const;  // the list box line of entry `index`

  // Playlist files. LoadPlaylist tells how far it could read the file and
  // which file it was; SavePlaylist can first keep the old file as a
  // backup, where bytes of it were never read (it does so by itself over a
  // file that LoadPlaylist stopped reading at a byte 0), or where the file is
  // no longer `asRead` (another program saved over it since it was read);
  // both are looked at under the save's lock.
  LoadedPlaylist LoadPlaylist(const std::string& path);
  // Takes a file read elsewhere (the start reads cur.lst off the window's
  // thread) as LoadPlaylist takes the file it reads.
  LoadedPlaylist TakePlaylist(PlaylistFile file);
  void SavePlaylist(const std::string& path, bool keepOldAsBackup = false,
                    const FileStamp* asRead = nullptr);

  // Transport.
  void PlayPressed();
  void PlayIndex(int32_t index);
  void TogglePause();
  void StopPlayback();
  void NextTrack();
  void PrevTrack();
  void DeviceNotify();
  // The entry Next would choose with the flags as they are (a fresh draw
  // under Shuffle), or -1 where Next stops.
  int32_t NextIndex();
  // The entry the next NextIndex will answer, so that it can be made ready
  // ahead: under Shuffle the draw is made now and kept for it, as long as the
  // open entry and the list's length stay.
  int32_t PlanNextIndex();
  // Opens entry `index` as PlayIndex does, without playing it.
  void CueIndex(int32_t index);

  const PathList& Paths() const { return Paths_; }

  // The flags Next reads. The setters raise OnChange when a flag changes; the
  // window's toggles go through them.
  void SetShuffle(bool on);
  void SetRepeatOne(bool on);
  void SetRepeatAll(bool on);

  int32_t CurrentIndex = 0;
  bool ShowNumbers = true;
  bool Shuffle = false;
  bool RepeatOne = false;
  bool RepeatAll = true;
  // Whether a file that does not open shows the open-error box; a remote
  // control's requests turn it off while they run.
  bool ReportOpenErrors = true;
  // Raised after every change of the playlist's entries and of a flag Next
  // reads.
  std::function<void()> OnChange;

 private:
  int32_t RandomIndex();
  int32_t ShuffleNextIndex();
  int32_t LikelyNextIndex() const;
  int32_t FollowingIndex() const;
  void OpenIndex(int32_t index, bool play);
  void ResetLines();  // the list box's lines afresh, the selection kept
  void Changed();
  void SetFlag(bool& flag, bool on);

  media::MediaDevice& device_;
  forms::ListBox& list_;
  PathList Paths_;
  forms::Label& title_;
  forms::Label& status_;
  forms::Platform& platform_;
  std::mt19937 random_;
  struct PlannedDraw {
    int32_t from;
    size_t entries;
    int32_t index;
  };
  std::optional<PlannedDraw> plannedDraw_;
  std::vector<FileStamp> readInPart_;  // files loaded up to a byte 0 and not saved over since
};

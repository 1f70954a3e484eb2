// The start's read of cur.lst, kept off the window's thread. The data folder
// may lie on a network mount (an NFS home) whose server has gone: then every
// look at it waits in the kernel for as long as the server stays away. The
// window waits for the read as long as it would wait for a lock another
// program holds on cur.lst, and then starts as it does over a locked file.
//
// A long list need not hold the window back: once its read is under way (the
// file open, locked and answering), the window may show and take the list
// when the read ends. Everything that failed before that point is known by
// then, so its box still comes before the window.
#pragma once

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "advplayer/file_stamp.h"
#include "advplayer/playlist_file.h"
#include "head/autosave_location.h"

namespace autosave {

// What the start learnt of cur.lst.
struct StartRead {
  PlaylistFile file{PlaylistRead::Failed, {}, {}};
  FileStamp savedAsRead;  // the saves' cur.lst as it stood then, to see another's save
  bool answered = false;  // false: the file system gave no answer in time
};

// Picks the folder to read from (readFolderFor, which asks whether the saves'
// folder has a cur.lst), reads cur.lst there (finishing a rewrite a journal
// shows was cut short) and stamps the saves' cur.lst, on the calling thread.
// `underWay` is told as readPlaylistFile tells it.
StartRead readForStart(Surroundings surroundings, const ReadUnderWay& underWay = {});

// The start's read as the window sees it while it runs, shared with the
// thread that reads; either side may outlive the other.
class PendingStartRead {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Progress { Opening, UnderWay, Ended };

  PendingStartRead();

  // The reading side; underWay is told again as each piece answers.
  void underWay();
  void end(StartRead read);
  void fail(std::exception_ptr error);

  // The window's side. Waits for the read to end, or to be under way when
  // `orUnderWay`, for as long as it keeps answering: until `patience` has
  // gone by since `since` and since the read last answered. A slow disk thus
  // holds the window as long as it reads; a mount that stops answering, no
  // longer than a lock does. Tells how far the read got.
  Progress wait(Clock::time_point since, std::chrono::milliseconds patience, bool orUnderWay) const;
  // The read, once it has ended (rethrowing what it threw), waited for so;
  // past that an unanswered read (a failed one, unread, so the close keeps
  // the file there as cur.lst.bak), and a read that ends later is dropped.
  StartRead result(Clock::time_point since, std::chrono::milliseconds patience);

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    Progress progress = Progress::Opening;
    Clock::time_point lastAnswer;
    std::optional<StartRead> read;
    std::exception_ptr error;
  };
  void settle(const std::function<void(State&)>& write);
  std::shared_ptr<State> state_;
};

// Starts readForStart on a thread of its own, so that it runs beside Qt's
// start and the window's making (on this thread where no thread can be had).
PendingStartRead startReadForStart(const Surroundings& surroundings);

// The start's read for the executable at `executablePath`, begun: the folder
// the saves go to, and the read running on a thread of its own. The executable
// begins it first thing, so that the read runs beside Qt's start and the
// window's making.
struct BegunStart {
  std::string saveFolder;  // with its trailing delimiter
  PendingStartRead read;
};
BegunStart beginStart(std::string_view executablePath);

}  // namespace autosave

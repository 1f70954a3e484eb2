// The start's read of cur.lst, kept off the window's thread. The data folder
// may lie on a network mount (an NFS home) whose server has gone: then every
// look at it waits in the kernel for as long as the server stays away. The
// window waits for the read as long as it would wait for a lock another
// program holds on cur.lst, and then starts as it does over a locked file.
#pragma once

#include <chrono>
#include <future>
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
StartRead readForStart(Surroundings surroundings);

// Starts readForStart on a thread of its own, so that it runs beside Qt's
// start and the window's making (on this thread where no thread can be had).
std::future<StartRead> startReadForStart(const Surroundings& surroundings);

// The start's read for the executable at `executablePath`, begun: the folder
// the saves go to, and the read running on a thread of its own. The executable
// begins it first thing, so that the read runs beside Qt's start and the
// window's making.
struct BegunStart {
  std::string saveFolder;  // with its trailing delimiter
  std::future<StartRead> read;
};
BegunStart beginStart(std::string_view executablePath);

// The result of a read started so, waited for at most `bound`. A read that
// ends later is dropped: the start has gone on with an unanswered read (a
// failed one, unread, so the close keeps the file there as cur.lst.bak).
StartRead resultWithin(std::future<StartRead>& read, std::chrono::milliseconds bound);

}  // namespace autosave

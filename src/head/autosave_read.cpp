#include "head/autosave_read.h"

#include <exception>
#include <filesystem>
#include <future>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

namespace autosave {

StartRead readForStart(Surroundings surroundings) {
  const std::string savePath = folderFor(surroundings) + "cur.lst";
  std::error_code absent;
  surroundings.savedListExists = std::filesystem::exists(savePath, absent);
  const std::string readPath = readFolderFor(surroundings) + "cur.lst";
  StartRead start;
  start.file = readPlaylistFile(readPath);
  // A read-only copy reads the list beside it; the close compares with the
  // saves' cur.lst as it stood here.
  start.savedAsRead = readPath == savePath ? start.file.stamp : FileStamp::ofPath(savePath);
  start.answered = true;
  return start;
}

// The thread and the window share the answer: the one that outlives the
// other lets it go, so a thread that a dead mount holds past the window's
// wait (or past the program's end) touches nothing of the window.
std::future<StartRead> startReadForStart(const Surroundings& surroundings) {
  auto answer = std::make_shared<std::promise<StartRead>>();
  std::future<StartRead> read = answer->get_future();
  auto run = [answer, surroundings] {
    try {
      answer->set_value(readForStart(surroundings));
    } catch (...) {
      answer->set_exception(std::current_exception());  // the window reports it
    }
  };
  try {
    std::thread(run).detach();
  } catch (const std::system_error&) {
    run();  // no thread to be had: read as a plain start did
  }
  return read;
}

BegunStart beginStart(std::string_view executablePath) {
  const Surroundings surroundings = surroundingsOf(executablePath);
  return {folderFor(surroundings), startReadForStart(surroundings)};
}

StartRead resultWithin(std::future<StartRead>& read, std::chrono::milliseconds bound) {
  if (!read.valid() || read.wait_for(bound) != std::future_status::ready) return {};
  return read.get();
}

}  // namespace autosave

// The media device port: what the engine and the seek bar ask of a player.
//
// Every operation runs on the user-interface thread and waits until the
// device has done it, except DevicePlay, which returns at once and asks for
// one completion report. The report (OnNotify) is always delivered later, as
// a posted event on the user-interface thread, never from inside a call.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "forms/post_function.h"
#include "media/media_tags.h"

namespace media {

// The numbering is fixed: the engine compares against these values.
enum Mode : int {
  ModeNotReady = 0,  // no file open
  ModeStopped = 1,   // open, not playing (also after an entry ran out)
  ModePlaying = 2,
  ModeRecording = 3,
  ModeSeeking = 4,
  ModePaused = 5,
  ModeOpen = 6,
};

class EMCIDeviceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kNoDeviceOpen = "No MCI device open";

using forms::PostFunction;

class MediaDevice {
 public:
  virtual ~MediaDevice() = default;

  std::string FileName;  // the file DeviceOpen opens next (bytes, a file name, never a URI)
  std::function<void()> OnNotify;  // completion report; read at delivery time
  // Raised on the user-interface thread, from posted work, when what
  // DeviceTags answers has changed; read at delivery time.
  std::function<void()> OnTags;

  // Closes a file still open, opens FileName, waits until it is open.
  // Throws EMCIDeviceError when it cannot; nothing is open afterwards.
  virtual void DeviceOpen() = 0;
  virtual void DeviceClose() = 0;  // never throws; nothing to do when nothing is open
  // Starts playing from the current position (from the start when the position
  // equals the length) and asks for a completion report. Throws only when no
  // file is open.
  virtual void DevicePlay() = 0;
  virtual void DevicePause() = 0;
  virtual void DeviceStop() = 0;                  // keeps the position
  virtual void DeviceSeek(int32_t position) = 0;  // leaves the device stopped
  virtual int32_t DevicePosition() = 0;           // never throws; meaningless with nothing open
  virtual int32_t DeviceLength() = 0;             // throws when no file is open
  virtual Mode DeviceMode() = 0;                  // never throws
  // Whether the open file's play ended by a failure of the device itself (its
  // sound output lost, a stream that broke) rather than by its end or a
  // command; false again from the next open. Never throws.
  virtual bool DeviceFailed() { return false; }
  // The file likely to be opened when the playing entry ends (empty: none).
  // A device may make it ready ahead and, when DeviceOpen and DevicePlay name
  // it, play it on from the last sample of the entry before; any other file
  // opens as ever. A hint only: never throws, and doing nothing is right.
  virtual void DevicePrepare(const std::string& fileName) { (void)fileName; }
  // The open file's tags as far as they have been read (none while nothing
  // is open, or from a device that reads none). Never throws.
  virtual MediaTags DeviceTags() { return {}; }
  // Tries whether a file plays (its type found, its decoders prerolled)
  // without touching what is open or playing, off the user-interface thread
  // and within the open time-out; `answer` then runs on the user-interface
  // thread, later, or at once with false when there is no device to try it.
  // A device may keep what the try made ready: a DeviceOpen that names the
  // file next, unchanged, then takes it at once, or throws at once where
  // the try could not open it; any other open is as ever.
  virtual void DeviceTryFile(const std::string& fileName,
                             std::function<void(bool plays)> answer) = 0;
};

}  // namespace media

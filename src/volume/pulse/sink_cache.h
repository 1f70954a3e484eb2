// The sound server's sinks as the player sees them, in device order: the
// default sink first, then the others by their server index. The libpulse
// thread fills it from the server's reports; the player's thread reads and
// writes it. One mutex guards it, and no method waits on anything else while
// holding it, so a read costs a lock and a copy, never a server round trip.
#pragma once

#include <pulse/channelmap.h>
#include <pulse/def.h>
#include <pulse/volume.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace volume {

// What the server said about one sink.
struct SinkReport {
  uint32_t index = PA_INVALID_INDEX;
  std::string name;
  std::string description;
  pa_channel_map map{};
  pa_cvolume volume{};
};

// A volume to send to the server for the sink with this index.
struct SinkWrite {
  uint32_t index = PA_INVALID_INDEX;
  pa_cvolume volume{};
};

class SinkCache {
 public:
  // A new sink, or news of a known one. While a write to that sink is waiting
  // or on its way, the report's volume predates it and is not taken.
  void update(const SinkReport& report);
  void remove(uint32_t index);
  void setDefaultSink(const std::string& name);
  void clear();

  size_t count() const;
  bool description(size_t device, std::string& description) const;
  bool read(size_t device, uint32_t& waveVolume) const;
  // Shows `waveVolume` on the device at once, as the server will report it,
  // and keeps it for takeWrites; false for a device that is not there.
  bool write(size_t device, uint32_t waveVolume);
  // The volumes written since the last call, the latest one for each sink;
  // from now on they are on their way to the server.
  std::vector<SinkWrite> takeWrites();
  // The server answered a write to this sink, or it could not be sent. True
  // when no other write to it is waiting or on its way: a fresh report is then
  // worth asking for.
  bool endWrite(uint32_t index);
  // True when device 0 reads a volume other than the one last taken here or
  // written by write: a change the window has not seen. Taking it makes it seen.
  bool takeChange();

 private:
  struct Sink {
    SinkReport report;
    uint32_t waveVolume = 0;
    bool unsent = false;     // report.volume was written and awaits takeWrites
    int writesInFlight = 0;  // taken, not yet answered
  };

  Sink* find(uint32_t index);
  void order();

  mutable std::mutex mutex_;
  std::vector<Sink> sinks_;
  std::string defaultSink_;
  std::optional<uint32_t> seen_;  // device 0's volume as the window knows it
};

}  // namespace volume

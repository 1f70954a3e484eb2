// The engine's life: construction wires it to the device and the list box,
// destruction unwires it. The list box asks the engine for its lines (it
// holds only their count), so when the engine goes the paths go with the
// list box's line source, and the lines read on as they were.
#include <chrono>

#include "advplayer/line_text.h"
#include "advplayer/orvane.h"

namespace {

// Milliseconds since midnight: the seed is the clock's time of day.
unsigned timeOfDaySeed() {
  auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  auto sinceMidnight = sinceEpoch % std::chrono::hours(24);
  return static_cast<unsigned>(
      std::chrono::duration_cast<std::chrono::milliseconds>(sinceMidnight).count());
}

}  // namespace

Orvane::Orvane(media::MediaDevice& device, forms::ListBox& list, forms::Label& title,
               forms::Label& status, forms::Platform& platform)
    : device_(device), list_(list), title_(title), status_(status), platform_(platform) {
  list_.setLineSource([this](int index) { return LineText(index); });
  random_.seed(timeOfDaySeed());
  device_.OnNotify = [this] { DeviceNotify(); };
}

Orvane::~Orvane() {
  device_.OnNotify = nullptr;
  list_.setLineSource([paths = std::move(Paths_), numbered = ShowNumbers](int index) {
    return playlistLineText(paths[static_cast<size_t>(index)], index, numbered);
  });
}

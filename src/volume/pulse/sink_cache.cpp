/*
 * Keeps each sink's last report beside its volume in wave form, and shields a written volume from
 * reports that predate it. write marks a sink unsent, takeWrites turns that into one more write in
 * flight, and endWrite counts it down; until both are clear, update takes the rest of a report but
 * keeps the shown volume. seen_ holds device 0's volume as last taken or written, so the window's
 * own writes never return as changes.
 */
#include "volume/pulse/sink_cache.h"

#include <algorithm>

#include "volume/pulse/volume_mapping.h"

namespace volume {

void SinkCache::update(const SinkReport& report) {
  std::lock_guard lock(mutex_);
  Sink* sink = find(report.index);
  if (!sink) {
    sinks_.push_back({report, fromSinkVolume(report.volume, report.map), 0});
    order();
    return;
  }
  // The volume shown now, which may be one we wrote and the server has not yet confirmed.
  const pa_cvolume shown = sink->report.volume;
  sink->report = report;
  if (sink->unsent || sink->writesInFlight > 0) {
    sink->report.volume = shown;
  } else {
    sink->waveVolume = fromSinkVolume(report.volume, report.map);
  }
}

void SinkCache::remove(uint32_t index) {
  std::lock_guard lock(mutex_);
  std::erase_if(sinks_, [&](const Sink& sink) { return sink.report.index == index; });
}

void SinkCache::setDefaultSink(const std::string& name) {
  std::lock_guard lock(mutex_);
  defaultSink_ = name;
  order();
}

void SinkCache::clear() {
  std::lock_guard lock(mutex_);
  sinks_.clear();
  defaultSink_.clear();
}

size_t SinkCache::count() const {
  std::lock_guard lock(mutex_);
  return sinks_.size();
}

bool SinkCache::description(size_t device, std::string& description) const {
  std::lock_guard lock(mutex_);
  if (device >= sinks_.size()) return false;
  const SinkReport& report = sinks_[device].report;
  description = report.description.empty() ? report.name : report.description;
  return true;
}

bool SinkCache::read(size_t device, uint32_t& waveVolume) const {
  std::lock_guard lock(mutex_);
  if (device >= sinks_.size()) return false;
  waveVolume = sinks_[device].waveVolume;
  return true;
}

bool SinkCache::write(size_t device, uint32_t waveVolume) {
  std::lock_guard lock(mutex_);
  if (device >= sinks_.size()) return false;
  Sink& sink = sinks_[device];
  const pa_cvolume volume = toSinkVolume(waveVolume, sink.report.map);
  if (!pa_cvolume_valid(&volume)) return false;  // a sink without channels
  sink.report.volume = volume;
  // Read back from the sink volume, not taken as given: on a mono sink, 0x0000FFFF becomes middle
  // 32768, sent as 32769, and reads back as 0x80008000.
  sink.waveVolume = fromSinkVolume(volume, sink.report.map);
  sink.unsent = true;
  // Our own write counts as seen, so takeChange stays false for it.
  if (device == 0) seen_ = sink.waveVolume;
  return true;
}

std::vector<SinkWrite> SinkCache::takeWrites() {
  std::lock_guard lock(mutex_);
  std::vector<SinkWrite> writes;
  for (Sink& sink : sinks_) {
    if (!sink.unsent) continue;
    sink.unsent = false;
    ++sink.writesInFlight;
    writes.push_back({sink.report.index, sink.report.volume});
  }
  return writes;
}

bool SinkCache::endWrite(uint32_t index) {
  std::lock_guard lock(mutex_);
  Sink* sink = find(index);
  if (!sink) return false;
  // Never below zero, even for an answer no takeWrites counted.
  if (sink->writesInFlight > 0) --sink->writesInFlight;
  return sink->writesInFlight == 0 && !sink->unsent;
}

bool SinkCache::takeChange() {
  std::lock_guard lock(mutex_);
  const std::optional<uint32_t> now =
      sinks_.empty() ? std::nullopt : std::optional(sinks_.front().waveVolume);
  // An empty cache reports nothing and forgets seen_, so device 0's first volume after a reconnect
  // counts as a change.
  const bool changed = now && now != seen_;
  seen_ = now;
  return changed;
}

SinkCache::Sink* SinkCache::find(uint32_t index) {
  const auto it = std::find_if(sinks_.begin(), sinks_.end(),
                               [&](const Sink& sink) { return sink.report.index == index; });
  return it == sinks_.end() ? nullptr : &*it;
}

void SinkCache::order() {
  std::sort(sinks_.begin(), sinks_.end(), [&](const Sink& a, const Sink& b) {
    const bool aDefault = a.report.name == defaultSink_;
    const bool bDefault = b.report.name == defaultSink_;
    // The default sink goes first; any other pair sorts by server index.
    if (aDefault != bDefault) return aDefault;
    return a.report.index < b.report.index;
  });
}

}  // namespace volume

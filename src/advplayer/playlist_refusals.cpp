#include "advplayer/playlist_refusals.h"

#include <utility>

namespace {

constexpr size_t kShownBytes = 200;

// An entry as a line may show it: control bytes (a line break among them) as '?'.
std::string shown(std::string_view entry) {
  std::string text(entry.substr(0, kShownBytes));
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  if (entry.size() > kShownBytes) text += "...";
  return text;
}

}  // namespace

void Refusals::add(std::string_view entry, std::string_view why) {
  if (named_.size() < kNamed) {
    named_.push_back(shown(entry) + ": " + std::string(why));
  } else {
    ++unnamed_;  // not even formatted: a hostile file may refuse millions
  }
}

void Refusals::addLine(std::string line) {
  if (named_.size() < kNamed) {
    named_.push_back(std::move(line));
  } else {
    ++unnamed_;
  }
}

std::vector<std::string> Refusals::lines() const {
  std::vector<std::string> lines = named_;
  if (unnamed_ > 0) lines.push_back("and " + std::to_string(unnamed_) + " more entries");
  return lines;
}

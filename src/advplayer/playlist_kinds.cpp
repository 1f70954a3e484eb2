#include "advplayer/playlist_kinds.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "advplayer/playlist_entry.h"
#include "advplayer/playlist_utf16.h"

namespace {

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         startsWithIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

std::string_view withoutLeadingBlanks(std::string_view text) {
  size_t first = text.find_first_not_of(" \t\r\n");
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

size_t m3uFileName(std::string_view line, char* out) {
  if (line.empty() || line[0] == '#') return kRefused;
  return playlistEntryFileName(line, false, out);
}

// "FileN=value": N, and the value's file name at `out`.
size_t plsFileName(std::string_view line, char* out, unsigned long& number) {
  if (!startsWithIgnoringCase(line, "file")) return kRefused;
  size_t equals = line.find('=');
  if (equals == std::string_view::npos || equals == 4) return kRefused;
  number = 0;
  for (size_t i = 4; i < equals; ++i) {
    if (line[i] < '0' || line[i] > '9') return kRefused;
    number = number * 10 + static_cast<unsigned long>(line[i] - '0');
  }
  std::string_view value = line.substr(equals + 1);
  return value.empty() ? kRefused : playlistEntryFileName(value, false, out);
}

// PLS numbers its entries; a file that lists them out of order is put in order.
PathList plsEntries(PathList lines) {
  std::vector<unsigned long> numbers;
  lines.rewriteEach([&](std::string_view line, char* out) {
    unsigned long number = 0;
    size_t length = plsFileName(line, out, number);
    if (length != kRefused) numbers.push_back(number);
    return length;
  });
  if (std::is_sorted(numbers.begin(), numbers.end())) return lines;
  std::vector<size_t> order(numbers.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return numbers[a] < numbers[b]; });
  PathList sorted;
  sorted.reserve(lines.size(), lines.byteSize());
  for (size_t i : order) sorted.push_back(lines[i]);
  return sorted;
}

// The text with XML's character references and the five named ones decoded.
std::string xmlText(std::string_view text) {
  std::string decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    size_t semicolon = text[i] == '&' ? text.find(';', i) : std::string_view::npos;
    if (semicolon == std::string_view::npos) {
      decoded += text[i];
      continue;
    }
    std::string_view name = text.substr(i + 1, semicolon - i - 1);
    static const std::pair<std::string_view, char> kNamed[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    auto named = std::find_if(std::begin(kNamed), std::end(kNamed),
                              [&](const auto& entity) { return entity.first == name; });
    if (named != std::end(kNamed)) {
      decoded += named->second;
    } else if (name.size() > 1 && name[0] == '#') {
      bool hex = name[1] == 'x' || name[1] == 'X';
      uint32_t code = static_cast<uint32_t>(
          std::strtoul(std::string(name.substr(hex ? 2 : 1)).c_str(), nullptr, hex ? 16 : 10));
      appendUtf8(decoded, code);
    } else {
      decoded.append(text.substr(i, semicolon - i + 1));
    }
    i = semicolon;
  }
  return decoded;
}

}  // namespace

size_t utf8BomLength(std::string_view text) {
  return text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
}

PlaylistKind playlistKindOf(std::string_view path, std::string_view start) {
  std::string_view text = withoutLeadingBlanks(start);
  if (startsWithIgnoringCase(text, "#extm3u")) return PlaylistKind::M3u;
  if (startsWithIgnoringCase(text, "[playlist]")) return PlaylistKind::Pls;
  if (startsWithIgnoringCase(text, "<?xml") || startsWithIgnoringCase(text, "<playlist")) {
    return PlaylistKind::Xspf;
  }
  if (endsWithIgnoringCase(path, ".m3u") || endsWithIgnoringCase(path, ".m3u8")) {
    return PlaylistKind::M3u;
  }
  if (endsWithIgnoringCase(path, ".pls")) return PlaylistKind::Pls;
  if (endsWithIgnoringCase(path, ".xspf")) return PlaylistKind::Xspf;
  return PlaylistKind::Lst;
}

PathList::Rewrite lineRewriteFor(PlaylistKind kind) {
  return kind == PlaylistKind::M3u ? PathList::Rewrite(m3uFileName) : nullptr;
}

PathList linesToEntries(PlaylistKind kind, PathList lines) {
  if (kind == PlaylistKind::Pls) return plsEntries(std::move(lines));
  return lines;
}

PathList xspfEntries(std::string_view text) {
  PathList entries;
  const std::string_view open = "<location>", close = "</location>";
  for (size_t at = text.find(open); at != std::string_view::npos; at = text.find(open, at)) {
    at += open.size();
    size_t end = text.find(close, at);
    if (end == std::string_view::npos) break;
    std::string location = xmlText(withoutLeadingBlanks(text.substr(at, end - at)));
    while (!location.empty() &&
           std::string_view(" \t\r\n").find(location.back()) != std::string_view::npos) {
      location.pop_back();
    }
    size_t length = playlistEntryFileName(location, true, location.data());
    if (length != kRefused && length != 0) entries.push_back({location.data(), length});
    at = end + close.size();
  }
  return entries;
}

PathList resolvedAgainst(PathList entries, const std::string& folder) {
  auto relative = [](std::string_view entry) { return !entry.empty() && entry[0] != '/'; };
  size_t first = 0;
  while (first < entries.size() && !relative(entries[first])) ++first;
  if (first == entries.size()) return entries;  // the usual case: nothing to copy
  PathList resolved;
  resolved.reserve(entries.size(), entries.byteSize() + entries.size() * (folder.size() + 1));
  std::string joined;
  for (size_t i = 0; i < entries.size(); ++i) {
    std::string_view entry = entries[i];
    if (!relative(entry)) {
      resolved.push_back(entry);
      continue;
    }
    if (entry.substr(0, 2) == "./") entry.remove_prefix(2);
    joined.assign(folder).append("/").append(entry);
    resolved.push_back(joined);
  }
  return resolved;
}

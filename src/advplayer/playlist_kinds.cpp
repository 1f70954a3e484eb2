/*
 * Tells a playlist's kind from its opening text or its extension, and turns the lines a reader cut
 * into file names. Reading goes in stages: lineRewriteFor gives the rewrite the reader applies as
 * each line ends (only M3U has one), linesToEntries turns the lines kept into entries (PLS values,
 * put in the order of their numbers), and resolvedAgainst joins relative entries to the playlist's
 * folder. A value refused as a file name goes into the shared Refusals with its reason; blank
 * lines, comments and lines that are not FileN= are dropped with no record.
 */
#include "advplayer/playlist_kinds.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "advplayer/caseless.h"
#include "advplayer/playlist_entry.h"

namespace {

std::string_view withoutLeadingBlanks(std::string_view text) {
  // CR and LF are skipped too, so a header after blank lines is still found; a start of blanks
  // only gives an empty view.
  size_t first = text.find_first_not_of(" \t\r\n");
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::string_view trimmedOfBlanks(std::string_view text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  // find_last_not_of cannot fail once `first` was found: for "  a b " first is 2 and last is 4, so
  // the length is 3, giving "a b".
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A value's file name at `out`, or kRefused with the reason kept.
size_t fileNameOf(std::string_view value, char* out, Refusals& refusals) {
  const char* why = nullptr;
  // A length of kRefused comes with `why` set, and `why` is only used then.
  size_t length = playlistEntryFileName(value, false, out, &why);
  if (length == kRefused) refusals.add(value, why);
  return length;
}

size_t m3uFileName(std::string_view line, char* out, Refusals& refusals) {
  line = trimmedOfBlanks(line);
  // Blank and '#' lines return kRefused without a refusal, so they vanish unreported.
  if (line.empty() || line[0] == '#') return kRefused;
  return fileNameOf(line, out, refusals);
}

// "FileN=value", blanks allowed around each part: N, and the value's file
// name at `out`.
size_t plsFileName(std::string_view line, char* out, unsigned long& number, Refusals& refusals) {
  line = trimmedOfBlanks(line);
  // "file" is matched caselessly, so "File1=" and "FILE1=" both count, while "Title1=" or
  // "NumberOfEntries=" end here unreported.
  if (!caseless::startsWith(line, "file")) return kRefused;
  size_t equals = line.find('=');
  if (equals == std::string_view::npos) return kRefused;
  // The '=' cannot lie within "file", so `equals` is at least 4: "File 12 = a.mp3" gives the
  // digits "12".
  std::string_view digits = trimmedOfBlanks(line.substr(4, equals - 4));
  if (digits.empty()) return kRefused;
  number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return kRefused;
    number = number * 10 + static_cast<unsigned long>(c - '0');
  }
  std::string_view value = trimmedOfBlanks(line.substr(equals + 1));
  // An empty value is dropped with no refusal.
  return value.empty() ? kRefused : fileNameOf(value, out, refusals);
}

// PLS numbers its entries; a file that lists them out of order is put in order.
PathList plsEntries(PathList lines, Refusals& refusals) {
  std::vector<unsigned long> numbers;
  lines.rewriteEach([&](std::string_view line, char* out) {
    unsigned long number = 0;
    size_t length = plsFileName(line, out, number, refusals);
    // Only the values kept push a number, so numbers[i] is the N of the i-th entry left.
    if (length != kRefused) numbers.push_back(number);
    return length;
  });
  // Entries already in order, the usual case, are returned without a copy; equal numbers count as
  // in order.
  if (std::is_sorted(numbers.begin(), numbers.end())) return lines;
  std::vector<size_t> order(numbers.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // stable_sort keeps entries of equal N in file order: numbers 3, 1, 2 give the order 1, 2, 0.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return numbers[a] < numbers[b]; });
  PathList sorted;
  sorted.reserve(lines.size(), lines.byteSize());
  for (size_t i : order) sorted.push_back(lines[i]);
  return sorted;
}

// A .lst line that is a relative POSIX path, the one kind of line the
// reading changes: every other names something as it stands.
bool relativeListLine(std::string_view line) {
  if (line.empty() || line[0] == '/' || line[0] == '#' || line[0] == '\\') return false;
  // A Windows drive path or a URI is left as written, not joined to the folder.
  return uriSchemeLength(line) == 0 && windowsRootOf(line) == WindowsRoot::None;
}

bool relativeFileName(std::string_view name) {
  // An empty name counts as not relative, so it is kept as it stands rather than joined.
  return !name.empty() && name[0] != '/';
}

}  // namespace

size_t utf8BomLength(std::string_view text) {
  // On a text shorter than three bytes, substr gives what there is, which cannot equal the mark.
  return text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
}

PlaylistKind playlistKindOf(std::string_view path, std::string_view start) {
  std::string_view text = withoutLeadingBlanks(start);
  // The text's start wins over the extension: a .pls file whose text begins with #EXTM3U is read
  // as M3U.
  if (caseless::startsWith(text, "#extm3u")) return PlaylistKind::M3u;
  if (caseless::startsWith(text, "[playlist]")) return PlaylistKind::Pls;
  if (caseless::startsWith(text, "<?xml") || caseless::startsWith(text, "<playlist")) {
    return PlaylistKind::Xspf;
  }
  if (caseless::endsWith(path, ".m3u") || caseless::endsWith(path, ".m3u8")) {
    return PlaylistKind::M3u;
  }
  if (caseless::endsWith(path, ".pls")) return PlaylistKind::Pls;
  if (caseless::endsWith(path, ".xspf")) return PlaylistKind::Xspf;
  return PlaylistKind::Lst;
}

bool namesPlaylistFile(std::string_view name) {
  for (std::string_view extension : {".lst", ".m3u", ".m3u8", ".pls", ".xspf"}) {
    if (caseless::endsWith(name, extension)) return true;
  }
  return false;
}

PathList::Rewrite lineRewriteFor(PlaylistKind kind, Refusals& refusals) {
  if (kind != PlaylistKind::M3u) return nullptr;
  // The rewrite holds `refusals` by reference, so the Refusals must outlive every use of it.
  return [&refusals](std::string_view line, char* out) { return m3uFileName(line, out, refusals); };
}

PathList linesToEntries(PlaylistKind kind, PathList lines, Refusals& refusals) {
  if (kind == PlaylistKind::Pls) return plsEntries(std::move(lines), refusals);
  return lines;
}

PathList resolvedAgainst(PathList entries, const std::string& folder, PlaylistKind kind) {
  const bool ownList = kind == PlaylistKind::Lst;
  auto relative = ownList ? relativeListLine : relativeFileName;
  if (!ownList) {
    // Absolute names are normalised where they stand; relative ones below, once joined.
    entries.rewriteEach(lexicallyNormal);
  }
  size_t first = 0;
  while (first < entries.size() && !relative(entries[first])) ++first;
  if (first == entries.size()) return entries;  // the usual case: nothing to copy
  PathList resolved;
  // The room reserved allows every entry the folder and a '/' more.
  resolved.reserve(entries.size(), entries.byteSize() + entries.size() * (folder.size() + 1));
  std::string joined;
  for (size_t i = 0; i < entries.size(); ++i) {
    std::string_view entry = entries[i];
    if (!relative(entry)) {
      resolved.push_back(entry);
      continue;
    }
    joined.assign(folder).append("/").append(entry);
    // lexicallyNormal writes the normalised name into joined's own buffer and returns its length;
    // resize cuts off what is left over.
    joined.resize(lexicallyNormal(joined, joined.data()));
    resolved.push_back(joined);
  }
  return resolved;
}

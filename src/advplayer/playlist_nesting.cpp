/*
 * Replaces entries that name playlist files with those files' entries, where they stand and level
 * by level. expandNestedPlaylists seeds one shared Expansion with the first file's device and
 * inode and its refusals; expandInto then copies plain entries and hands each playlist name to
 * expandEntry, which reads that file with readOneFile and goes one level deeper. The set of file
 * identities stops cycles and repeats through other names or links, the set of names spares a
 * second stat for a name met again, and kNestingDepth bounds the depth.
 */
#include "advplayer/playlist_nesting.h"

#include <sys/stat.h>

#include <set>
#include <string>
#include <unordered_set>
#include <utility>

#include "advplayer/playlist_kinds.h"
#include "advplayer/playlist_refusals.h"

namespace {

using FileId = std::pair<dev_t, ino_t>;

struct Expansion {
  std::set<FileId> seen;                // every playlist file met, the first one included
  std::unordered_set<std::string> met;  // the names met, so a name listed again costs no look
  Refusals refusals;
};

bool namesAnyPlaylist(const PathList& entries) {
  for (size_t i = 0; i < entries.size(); ++i) {
    if (namesPlaylistFile(entries[i])) return true;
  }
  return false;
}

void expandInto(const PathList& entries, int depth, Expansion& expansion, PathList& out);

void expandEntry(const std::string& entry, int depth, Expansion& expansion, PathList& out) {
  // The name is recorded before the stat, so a name listed again is neither refused twice nor its
  // entries added twice.
  if (!expansion.met.insert(entry).second) return;  // expanded, or refused, once already
  struct stat st;
  if (::stat(entry.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return expansion.refusals.add(entry, "the playlist cannot be read");
  }
  // Device and inode find the same file under another name or link, the first file included; such
  // a repeat is dropped with no refusal.
  if (!expansion.seen.insert({st.st_dev, st.st_ino}).second) return;  // met before: adds nothing
  // The file was marked seen above, so a copy of a too-deep file elsewhere is not refused again.
  if (depth >= kNestingDepth) return expansion.refusals.add(entry, "playlists nested too deep");
  PlaylistFile nested = readOneFile(entry);
  // The nested file's own refusals go in before any refusal of the file itself.
  for (std::string& line : nested.refused) expansion.refusals.addLine(std::move(line));
  if (nested.read == PlaylistRead::Missing || nested.read == PlaylistRead::Failed) {
    return expansion.refusals.add(entry, "the playlist cannot be read");
  }
  expandInto(nested.paths, depth + 1, expansion, out);
}

void expandInto(const PathList& entries, int depth, Expansion& expansion, PathList& out) {
  for (size_t i = 0; i < entries.size(); ++i) {
    if (namesPlaylistFile(entries[i])) {
      expandEntry(std::string(entries[i]), depth, expansion, out);
    } else {
      out.push_back(entries[i]);
    }
  }
}

}  // namespace

void expandNestedPlaylists(PlaylistFile& file) {
  if (!namesAnyPlaylist(file.paths)) return;
  Expansion expansion;
  expansion.seen.insert({file.stamp.device, file.stamp.inode});
  for (std::string& line : file.refused) expansion.refusals.addLine(std::move(line));
  PathList expanded;
  expanded.reserve(file.paths.size(), file.paths.byteSize());
  // Depth 1 is the first file's entries, so the deepest playlist expanded is one level below
  // kNestingDepth.
  expandInto(file.paths, 1, expansion, expanded);
  file.paths = std::move(expanded);
  // The lines kept replace file.refused; the first file's refusals were put in first, so they
  // lead.
  file.refused = expansion.refusals.lines();
}

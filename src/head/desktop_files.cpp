#include "head/desktop_files.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "advplayer/file_uri.h"
#include "advplayer/playlist_entry.h"
#include "advplayer/playlist_file.h"
#include "advplayer/playlist_kinds.h"
#include "head/media_contents.h"
#include "head/media_files.h"

namespace fs = std::filesystem;

namespace {

bool readable(const fs::path& path) {
  return access(path.c_str(), R_OK) == 0;
}

// The media files under a folder, each folder's names in byte order; a
// subfolder's files stand where its name sorts. Links to folders are not
// followed, so a link back up cannot loop.
void addFolder(const fs::path& folder, PathList& entries) {
  std::error_code error;
  std::vector<fs::directory_entry> children;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    children.push_back(*it);
  }
  std::sort(children.begin(), children.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  for (const fs::directory_entry& child : children) {
    if (child.is_directory(error) && !child.is_symlink(error)) {
      addFolder(child.path(), entries);
    } else if (child.is_regular_file(error) && media_files::isMedia(child.path().native()) &&
               readable(child.path()) && !holdsLineBreakOrZero(child.path().native())) {
      entries.push_back(child.path().native());
    }
  }
}

// The file an item names, or "" with `why` set. "." and ".." are taken out
// by the name alone, as a playlist's entries are.
std::string pathOfItem(const std::string& item, std::string& why) {
  if (uriSchemeLength(item) == 0) {
    if (item.empty()) why = "no file named";
    if (holdsLineBreakOrZero(item)) why = "a name a playlist line cannot hold";
    if (!why.empty()) return {};
    std::error_code error;
    std::string path = fs::absolute(item, error).native();
    path.resize(lexicallyNormal(path, path.data()));
    return path;
  }
  UriPath uri = pathFromFileUri(item);
  if (uri.problem == UriPath::None) {
    uri.path.resize(lexicallyNormal(uri.path, uri.path.data()));
    return uri.path;
  }
  why = uri.problem == UriPath::NotAFile ? "not a local file" : "not a file URI the player reads";
  return {};
}

// Adds what a file or folder holds; returns why it adds nothing, or "".
std::string addPath(const std::string& path, size_t item, DesktopFiles& files) {
  PathList& entries = files.entries;
  std::error_code error;
  fs::file_status status = fs::status(path, error);
  if (!fs::exists(status)) return "no such file";
  if (fs::is_directory(status)) {
    addFolder(path, entries);
    return {};
  }
  if (!fs::is_regular_file(status) || !readable(path)) return "not a readable file";
  if (namesPlaylistFile(path)) {
    PlaylistFile playlist = readPlaylistFile(path, NestedPlaylists::Expanded);
    if (playlist.read == PlaylistRead::Missing || playlist.read == PlaylistRead::Failed)
      return "the playlist cannot be read";
    for (std::string& line : playlist.refused)
      files.refused.push_back({item, path, std::move(line), false});
    entries.append(std::move(playlist.paths));
    return {};
  }
  // The first bytes decide, whatever the name says.
  if (!media_files::mediaTypeOfFile(path)) return "not a media file or a playlist";
  entries.push_back(path);
  return {};
}

void addItem(const std::string& item, size_t place, DesktopFiles& files) {
  std::string why;
  std::string path = pathOfItem(item, why);
  if (!path.empty()) why = addPath(path, place, files);
  if (!why.empty()) files.refused.push_back({place, item, std::move(why)});
}

}  // namespace

DesktopFiles expandDesktopItems(const std::vector<std::string>& items) {
  DesktopFiles files;
  for (size_t i = 0; i < items.size(); ++i) addItem(items[i], i, files);
  return files;
}

std::vector<std::string> uriListItems(std::string_view text) {
  std::vector<std::string> items;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line.front() != '#') items.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return items;
}

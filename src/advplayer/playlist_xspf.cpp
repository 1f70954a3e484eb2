#include "advplayer/playlist_xspf.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "advplayer/playlist_entry.h"

namespace {

// The line expat stopped at. Newer expat (Debian 13's) counts lines in 64
// bits and marks the older call deprecated; it marks deprecations only since
// that change, so the marker tells which call the library has.
uint64_t currentLine(XML_Parser parser) {
#ifdef XML_ATTR_DEPRECATED
  return XML_GetCurrentLineNumber64(parser);
#else
  return XML_GetCurrentLineNumber(parser);
#endif
}

constexpr char kSeparator = '|';  // between a namespace and a local name
// XSPF nests four deep; its extensions may add some. A file nested far
// deeper is no playlist (a million unclosed elements, say).
constexpr size_t kDeepest = 256;
constexpr std::string_view kXspf = "http://xspf.org/ns/0/";
constexpr std::string_view kXmlBase = "http://www.w3.org/XML/1998/namespace|base";

// Where in the XSPF structure an open element stands.
enum class Place : uint8_t { Other, Playlist, TrackList, Track, Location };

std::string_view xmlTrimmed(std::string_view text) {
  size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// An element's local name, and whether it is in XSPF's namespace or in none.
struct ElementName {
  std::string_view local;
  bool xspf = false;
  bool bare = false;  // in no namespace, as a careless writer leaves an XSPF file
};

ElementName elementName(const XML_Char* name) {
  std::string_view full(name);
  size_t separator = full.rfind(kSeparator);
  if (separator == std::string_view::npos) return {full, false, true};
  return {full.substr(separator + 1), full.substr(0, separator) == kXspf, false};
}

class XspfReader {
 public:
  XspfReader(bool utf8, Refusals& refusals)
      : parser_(XML_ParserCreateNS(utf8 ? "UTF-8" : nullptr, kSeparator)), refusals_(refusals) {
    if (!parser_) throw std::bad_alloc();
    XML_SetUserData(parser_.get(), this);
    XML_SetElementHandler(parser_.get(), &XspfReader::onStart, &XspfReader::onEnd);
    XML_SetCharacterDataHandler(parser_.get(), &XspfReader::onText);
    // A playlist declares no entities; one that does is not read on (the
    // expansion of entities is how a small file asks for a huge text).
    XML_SetEntityDeclHandler(parser_.get(), &XspfReader::onEntityDeclaration);
  }

  PathList read(std::string_view text) {
    constexpr size_t kMostAtOnce = size_t{1} << 30;  // expat takes an int's worth a call
    bool fine = true;
    do {
      size_t now = std::min(text.size(), kMostAtOnce);
      bool last = now == text.size();
      fine = XML_Parse(parser_.get(), text.data(), static_cast<int>(now), last) == XML_STATUS_OK;
      text.remove_prefix(now);
    } while (fine && !text.empty());
    if (!fine && !stopped_) {
      refusals_.add("the XML from line " + std::to_string(currentLine(parser_.get())) + " on",
                    XML_ErrorString(XML_GetErrorCode(parser_.get())));
    }
    return std::move(entries_);
  }

 private:
  struct Free {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
  };

  static void onStart(void* self, const XML_Char* name, const XML_Char** attributes) {
    static_cast<XspfReader*>(self)->start(elementName(name), attributes);
  }
  static void onEnd(void* self, const XML_Char*) { static_cast<XspfReader*>(self)->end(); }
  static void onText(void* self, const XML_Char* text, int length) {
    auto* reader = static_cast<XspfReader*>(self);
    if (!reader->places_.empty() && reader->places_.back() == Place::Location) {
      reader->location_.append(text, static_cast<size_t>(length));
    }
  }
  static void onEntityDeclaration(void* self, const XML_Char*, int, const XML_Char*, int,
                                  const XML_Char*, const XML_Char*, const XML_Char*,
                                  const XML_Char*) {
    auto* reader = static_cast<XspfReader*>(self);
    reader->stopped_ = true;
    reader->refusals_.add("the playlist", "declares XML entities");
    XML_StopParser(reader->parser_.get(), XML_FALSE);
  }

  // The root's namespace (XSPF's, or none) is the one the rest must be in.
  Place placeOf(const ElementName& element) {
    if (places_.empty()) bareRoot_ = element.bare;
    if (!(bareRoot_ ? element.bare : element.xspf)) return Place::Other;
    std::string_view name = element.local;
    Place parent = places_.empty() ? Place::Other : places_.back();
    if (places_.empty() && name == "playlist") return Place::Playlist;
    if (parent == Place::Playlist && name == "trackList") return Place::TrackList;
    if (parent == Place::TrackList && name == "track") return Place::Track;
    if (parent == Place::Track && name == "location") return Place::Location;
    return Place::Other;
  }

  void start(const ElementName& name, const XML_Char** attributes) {
    if (places_.size() >= kDeepest) {
      refusals_.add("the playlist", "its XML is nested too deep");
      stopped_ = true;
      XML_StopParser(parser_.get(), XML_FALSE);
      return;
    }
    places_.push_back(placeOf(name));
    if (places_.back() == Place::Track) {
      trackHasEntry_ = false;
      trackRefusal_.clear();
    }
    location_.clear();
    for (const XML_Char** attribute = attributes; *attribute; attribute += 2) {
      if (kXmlBase == attribute[0]) {
        std::string base =
            resolvedReference(bases_.empty() ? "" : bases_.back().second, xmlTrimmed(attribute[1]));
        bases_.emplace_back(places_.size(), std::move(base));
      }
    }
  }

  void end() {
    if (places_.empty()) return;  // past the depth the reading stopped at
    if (places_.back() == Place::Location) takeLocation();
    if (places_.back() == Place::Track && !trackHasEntry_ && !trackRefusal_.empty()) {
      refusals_.add(trackRefusal_, trackWhy_);
    }
    if (!bases_.empty() && bases_.back().first == places_.size()) bases_.pop_back();
    places_.pop_back();
  }

  void takeLocation() {
    std::string location(xmlTrimmed(location_));
    location_.clear();
    if (trackHasEntry_ || location.empty()) return;
    if (windowsRootOf(location) == WindowsRoot::None) {
      if (uriSchemeLength(location) == 0) std::replace(location.begin(), location.end(), '\\', '/');
      if (!bases_.empty()) location = resolvedReference(bases_.back().second, location);
    }
    const char* why = nullptr;
    size_t length = playlistEntryFileName(location, true, location.data(), &why);
    if (length == kRefused) {
      if (trackRefusal_.empty()) trackRefusal_ = location, trackWhy_ = why;
      return;
    }
    if (length == 0) return;
    entries_.push_back({location.data(), length});
    trackHasEntry_ = true;
  }

  std::unique_ptr<XML_ParserStruct, Free> parser_;
  Refusals& refusals_;
  std::vector<Place> places_;
  std::vector<std::pair<size_t, std::string>> bases_;  // the depth each applies from, resolved
  std::string location_;
  bool trackHasEntry_ = false;
  std::string trackRefusal_;
  const char* trackWhy_ = "";
  bool stopped_ = false;  // by the reader itself, which said why
  bool bareRoot_ = false;
  PathList entries_;
};

struct UriParts {
  std::string_view scheme;     // with its ':', or empty
  std::string_view authority;  // with its "//", or empty
  std::string_view path;
};

UriParts partsOf(std::string_view uri) {
  UriParts parts;
  size_t scheme = uriSchemeLength(uri);
  if (scheme > 0) {
    parts.scheme = uri.substr(0, scheme + 1);
    uri.remove_prefix(scheme + 1);
  }
  if (uri.substr(0, 2) == "//") {
    size_t end = std::min(uri.find('/', 2), uri.size());
    parts.authority = uri.substr(0, end);
    uri.remove_prefix(end);
  }
  parts.path = uri.substr(0, std::min(uri.find_first_of("?#"), uri.size()));
  return parts;
}

}  // namespace

std::string resolvedReference(std::string_view base, std::string_view reference) {
  if (base.empty() || uriSchemeLength(reference) > 0) return std::string(reference);
  UriParts from = partsOf(base);
  std::string resolved(from.scheme);
  if (reference.substr(0, 2) == "//") return resolved.append(reference);
  resolved.append(from.authority);
  if (!reference.empty() && reference[0] == '/') return resolved.append(reference);
  if (reference.empty()) return resolved.append(from.path);
  if (!from.authority.empty() && from.path.empty()) return resolved.append("/").append(reference);
  size_t slash = from.path.rfind('/');
  if (slash != std::string_view::npos) resolved.append(from.path.substr(0, slash + 1));
  return resolved.append(reference);
}

PathList xspfEntries(std::string_view text, bool utf8, Refusals& refusals) {
  return XspfReader(utf8, refusals).read(text);
}

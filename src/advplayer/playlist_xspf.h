// XSPF playlists, read by expat as the XML they are: CDATA, entities,
// namespaces and their prefixes, and xml:base (which relative locations
// resolve against, as XSPF's errata says) are XML's own. Each track gives
// the first of its locations that names a file of this machine.
#pragma once

#include <string_view>

#include "advplayer/path_list.h"
#include "advplayer/playlist_refusals.h"

// `utf8`: the text was decoded to UTF-8 already (from UTF-16), whatever its
// declaration says; else the declaration (or UTF-8) tells the encoding.
// The entries are file names, relative ones still to be resolved; the text
// after a fault of the XML is left out, with one refusal.
PathList xspfEntries(std::string_view text, bool utf8, Refusals& refusals);

// RFC 3986's resolution of a URI reference against a base, without the
// removal of dot segments (the file name's normalisation does that).
std::string resolvedReference(std::string_view base, std::string_view reference);

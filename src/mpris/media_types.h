// Which files the media controls may open: the player's own check of a
// file given by itself (head/media_contents.h).
#pragma once

#include "head/media_contents.h"

namespace mpris {

using media_files::mediaTypeOfContents;
using media_files::mediaTypeOfFile;

}  // namespace mpris

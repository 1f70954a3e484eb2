// The main window's title, which task lists and window switchers show.
#pragma once

#include <string>
#include <string_view>

#include "media/media_tags.h"

// "Orvane", or for the file that plays or is paused (`openFile` empty when
// none is) "<artist> - <title> - Orvane" where its tags name both, else
// "<entry name> - Orvane".
std::string windowTitleFor(std::string_view openFile, const media::MediaTags& tags = {});

/*
 * Sets the window caption from the player's mode and, while a file plays or is paused, its tags or
 * entry name.
 */
#include "head/window_title.h"

#include "advplayer/line_text.h"
#include "head/head_form.h"

std::string windowTitleFor(std::string_view openFile, const media::MediaTags& tags) {
  if (openFile.empty()) return "Orvane";
  if (!tags.artists.empty() && !tags.title.empty())
    return tags.artists.front() + " - " + tags.title + " - Orvane";
  return std::string(fileNamePart(openFile)) + " - Orvane";
}

void THeadForm::showOpenFileInCaption() {
  media::Mode mode = mplayer.DeviceMode();
  bool open = mode == media::ModePlaying || mode == media::ModePaused;
  // A stopped or not-ready device shows no file, even if FileName still holds one.
  if (!open) return setCaption(windowTitleFor({}));
  setCaption(windowTitleFor(mplayer.FileName, mplayer.DeviceTags()));
}

#include "head/window_title.h"

#include "advplayer/line_text.h"
#include "head/head_form.h"

std::string windowTitleFor(std::string_view openFile) {
  if (openFile.empty()) return "Orvane";
  return std::string(fileNamePart(openFile)) + " - Orvane";
}

void THeadForm::showOpenFileInCaption() {
  media::Mode mode = mplayer.DeviceMode();
  bool open = mode == media::ModePlaying || mode == media::ModePaused;
  setCaption(windowTitleFor(open ? mplayer.FileName : std::string()));
}

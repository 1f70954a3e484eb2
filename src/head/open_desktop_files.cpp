// Files from the desktop: the command line, a drop, a second start's
// hand-over. They join the playlist as Add's do.
#include <cstdio>

#include "head/desktop_files.h"
#include "head/head_form.h"

bool THeadForm::openDesktopFiles(const std::vector<std::string>& items, bool play,
                                 int insertBefore) {
  if (!Engine) return false;
  DesktopFiles files = expandDesktopItems(items);
  for (const std::string& line : files.refused)
    std::fprintf(stderr, "orvane: skipped %s\n", line.c_str());
  if (files.entries.empty()) return false;
  const size_t count = Engine->Paths().size();
  const size_t first =
      insertBefore >= 0 && static_cast<size_t>(insertBefore) < count ? insertBefore : count;
  Engine->InsertFiles(first, files.entries);
  if (play) Engine->PlayIndex(static_cast<int32_t>(first));
  return true;
}

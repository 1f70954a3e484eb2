// Files from the desktop: the command line, a drop, a second start's
// hand-over. They join the playlist as Add's do.
#include <cstdio>

#include "head/desktop_files.h"
#include "head/head_form.h"

void THeadForm::openDesktopFiles(const std::vector<std::string>& items, bool play, int insertBefore,
                                 std::function<void(bool added)> done) {
  if (!Engine) {
    if (done) done(false);
    return;
  }
  const bool quiet = !Engine->ReportOpenErrors;  // a remote's request stays one when it is taken
  listReads_.start<DesktopFiles>(
      [items] { return expandDesktopItems(items); },
      [this, play, insertBefore, quiet, done = std::move(done)](DesktopFiles files) {
        const bool added = insertDesktopFiles(std::move(files), play, insertBefore, quiet);
        if (done) done(added);
      });
}

bool THeadForm::insertDesktopFiles(DesktopFiles files, bool play, int insertBefore, bool quiet) {
  takeStartList();  // the files join the list as read
  for (const std::string& line : files.refused)
    std::fprintf(stderr, "orvane: skipped %s\n", line.c_str());
  if (!Engine || files.entries.empty()) return false;
  const size_t count = Engine->Paths().size();
  const size_t first =
      insertBefore >= 0 && static_cast<size_t>(insertBefore) < count ? insertBefore : count;
  Engine->InsertFiles(first, files.entries);
  if (play) {
    const bool reported = Engine->ReportOpenErrors;
    if (quiet) Engine->ReportOpenErrors = false;
    Engine->PlayIndex(static_cast<int32_t>(first));
    Engine->ReportOpenErrors = reported;
  }
  return true;
}

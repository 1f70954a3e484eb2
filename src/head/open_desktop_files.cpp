// Files from the desktop: the command line, a drop, a second start's
// hand-over. They join the playlist as Add's do.
#include <cstdio>

#include "head/desktop_files.h"
#include "head/head_form.h"

void THeadForm::openDesktopFiles(const std::vector<std::string>& items, bool play, int insertBefore,
                                 DesktopFilesTaken done) {
  if (!Engine) {
    if (done) done(false, {});
    return;
  }
  const bool quiet = !Engine->ReportOpenErrors;  // a remote's request stays one when it is taken
  listReads_.start<DesktopFiles>(
      [items] { return expandDesktopItems(items); },
      [this, play, insertBefore, quiet, done = std::move(done)](DesktopFiles files) {
        std::vector<DesktopRefusal> refused = std::move(files.refused);
        for (const DesktopRefusal& refusal : refused)
          std::fprintf(stderr, "orvane: skipped %s\n", refusal.line().c_str());
        const bool added = insertDesktopFiles(std::move(files.entries), play, insertBefore, quiet);
        if (done) done(added, std::move(refused));
      });
}

bool THeadForm::insertDesktopFiles(PathList entries, bool play, int insertBefore, bool quiet) {
  takeStartList();  // the files join the list as read
  if (!Engine || entries.empty()) return false;
  const size_t count = Engine->Paths().size();
  const size_t first =
      insertBefore >= 0 && static_cast<size_t>(insertBefore) < count ? insertBefore : count;
  Engine->InsertFiles(first, entries);
  if (play) {
    const bool reported = Engine->ReportOpenErrors;
    if (quiet) Engine->ReportOpenErrors = false;
    Engine->PlayIndex(static_cast<int32_t>(first));
    Engine->ReportOpenErrors = reported;
  }
  return true;
}

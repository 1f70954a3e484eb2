// The journal that makes a save in place survive a kill or a power cut.
//
// A file that must be rewritten where it is (it has other hard links, or the
// user may write it but not its folder) is emptied and written again, and a
// kill in between would leave it cut. So the new text goes first, whole, to a
// journal: written under a temporary name, flushed, and renamed to its own
// name, which therefore only ever stands for a whole text. Then the file is
// rewritten and flushed, and only then is the journal removed. The journal
// lies beside the file where its folder may be written, else in the user's
// data folder; it names the file it belongs to. Whoever reads the file first
// finishes a rewrite that a journal shows was cut short, under the file's
// exclusive lock, which a save holds from before its journal exists until
// after it is gone.
#pragma once

#include <string>

#include "advplayer/file_descriptor.h"
#include "advplayer/playlist_format.h"

struct Journal {
  std::string name;
  FileDescriptor text;  // open for reading at the start of the new text
};

// Writes `text` whole as the journal of `target` (its full path, links
// resolved), flushed. False when no journal can be made anywhere.
bool writeJournal(const std::string& target, const PlaylistText& text, Journal& journal);

// Empties the open file and copies the journal's text into it, flushed.
bool applyJournal(Journal& journal, int fd);

// Removes the journal once the file holds its text.
void removeJournal(const Journal& journal);

// Finishes a rewrite of `target` that a journal shows was cut short. When
// the file cannot be written (another user's, a read-only disk), returns the
// journal open at its text, to be read in the file's stead.
FileDescriptor finishInterruptedRewrite(const std::string& target);

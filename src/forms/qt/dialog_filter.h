#pragma once

#include <QFileDialog>
#include <string>

namespace forms::qt {

// Gives a file dialog the program's filter, "Description|*.a;*.b": its type
// box shows the description alone, exactly as the program writes it, while
// the patterns offer names in either case (SONG.MP3 beside song.mp3).
void setDialogFilter(QFileDialog& dialog, const std::string& filter);

}  // namespace forms::qt

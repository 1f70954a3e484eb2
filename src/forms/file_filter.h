#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace forms {

// A dialog filter as the program writes it, "Description|*.a;*.b", turned
// into the notation of Qt's file dialogs, "Description (*.a *.b)", with every
// letter of a pattern matched in either case ("*.[mM][pP]3") since file names
// here are case-sensitive and "SONG.MP3" must be offered too. The patterns
// are for matching only: the dialog's type box shows the description.
std::string toDialogFilter(std::string_view filter);

}  // namespace forms

#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace forms {

// A dialog filter as the program writes it, "Description|*.a;*.b", turned
// into the notation of the file dialogs on this system, "Description (*.a
// *.b)", with every letter of a pattern matched in either case ("*.[mM][pP]3")
// since file names here are case-sensitive and "SONG.MP3" must be offered too.
std::string toDialogFilter(std::string_view filter);

}  // namespace forms

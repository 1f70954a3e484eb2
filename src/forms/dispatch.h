// The one door through which every event enters the program's handlers.
//
// Mouse input, timer ticks, menu choices, posted device reports and closes all
// run through dispatch(). An error that a handler lets through stops that
// handler and is shown by the default error report; the program goes on. No
// exception ever leaves dispatch() into the toolkit underneath.
#pragma once

#include <functional>
#include <string>

namespace forms {

using ErrorReport = std::function<void(const std::string& message)>;

// Installs the default error report (the platform's box); returns the old one.
ErrorReport setErrorReport(ErrorReport report);

void reportError(const std::string& message);

// What the report says when a handler ran out of memory. The playlist's
// operations leave the playlist and its files as they were when that happens.
inline constexpr const char* kOutOfMemoryMessage = "Not enough memory to finish this action.";

void dispatch(const std::function<void()>& handler) noexcept;

}  // namespace forms

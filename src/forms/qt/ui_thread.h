#pragma once

#include <functional>

namespace forms::qt {

// Posts a function to the user-interface thread's event queue, from any
// thread; it runs through the dispatch point in whatever event loop is
// running then, a modal box's included.
void postToUiThread(std::function<void()> function);

// Runs `onSignal` on the user-interface thread when the process gets
// SIGTERM, SIGINT or SIGHUP (a logout, Ctrl-C, a closed terminal).
void onTerminationSignals(std::function<void()> onSignal);

}  // namespace forms::qt

// Hands a function to the user-interface thread's event queue. Must be safe
// to call from any thread; the function runs later, in whatever event loop
// the user-interface thread is in (the main one or a modal box's). The
// devices post their reports through one (forms::qt::postToUiThread).
#pragma once

#include <functional>

namespace forms {

using PostFunction = std::function<void(std::function<void()>)>;

}  // namespace forms

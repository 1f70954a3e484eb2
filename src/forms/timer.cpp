#include "forms/timer.h"

#include "forms/dispatch.h"

namespace forms {

void Timer::tick() {
  if (enabled_) dispatch(OnTimer);
}

}  // namespace forms

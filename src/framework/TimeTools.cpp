/*
 * Takes the engine clock's seconds and scales them before rounding, so 12.3456 gives 12 or 12346.
 */
#include "framework/TimeTools.h"

#include <cmath>

#include "engine/Clock.h"

namespace Pebblekit {

int64_t TimeTools::GetCurrentTimestamp(bool isMillisecond) {
  const double now = engine::Clock::Now();
  return static_cast<int64_t>(std::llround(isMillisecond ? now * 1000.0 : now));
}

}  // namespace Pebblekit

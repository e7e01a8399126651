#pragma once

#include <cstdint>

namespace Pebblekit {

class TimeTools {
 public:
  // Current UTC time since 1970-01-01 00:00, rounded to the nearest second (or millisecond).
  static int64_t GetCurrentTimestamp(bool isMillisecond = false);
};

}  // namespace Pebblekit

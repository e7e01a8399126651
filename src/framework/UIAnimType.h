#pragma once

#include <cstdint>

namespace Pebblekit {

// The panel switches of the navigator; the values are part of the callers' contract.
enum class UIAnimType : int32_t {
  NONE = 0,
  SUPERIMPOSED = 1,
  LEFTTORIGHT = 2,
  RIGHTTOLEFT = 3,
  MINTOMAX = 4,
  ALPHA = 5,
};

}  // namespace Pebblekit

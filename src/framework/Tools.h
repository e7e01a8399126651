#pragma once

#include <cstdint>
#include <string>

namespace Pebblekit {

class Tools {
 public:
  // Decimal digits with "," before every third digit from the right: 43200 -> "43,200".
  static std::string GetCoinString(int64_t value);
};

}  // namespace Pebblekit

#include "framework/Tools.h"

namespace Pebblekit {

std::string Tools::GetCoinString(int64_t value) {
  const std::string digits = std::to_string(value);
  // A sign never gets a separator after it.
  const size_t first = (!digits.empty() && digits[0] == '-') ? 1 : 0;
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (size_t i = 0; i < digits.size(); ++i) {
    const size_t fromRight = digits.size() - i;
    if (i > first && fromRight % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace Pebblekit

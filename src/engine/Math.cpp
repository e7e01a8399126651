#include "engine/Math.h"

#include <cstdlib>
#include <cstring>

namespace engine {

Color Color::FromHex(const char* hex) {
  if (hex == nullptr) return White();
  if (*hex == '#') ++hex;
  const size_t n = std::strlen(hex);
  if (n != 6 && n != 8) return White();
  const unsigned long v = std::strtoul(hex, nullptr, 16);
  if (n == 6) return Rgb8((v >> 16) & 255, (v >> 8) & 255, v & 255);
  return Rgb8((v >> 24) & 255, (v >> 16) & 255, (v >> 8) & 255, v & 255);
}

}  // namespace engine

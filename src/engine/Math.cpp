#include "engine/Math.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "engine/Log.h"

namespace engine {

Color Color::FromHex(const char* hex) {
  if (hex == nullptr) return White();
  if (*hex == '#') ++hex;
  const size_t n = std::strlen(hex);
  // strtoul would stop at the first bad digit and give a wrong colour without a word.
  const bool digits = std::all_of(hex, hex + n, [](unsigned char c) { return std::isxdigit(c) != 0; });
  if ((n != 6 && n != 8) || !digits) {
    Log::Error("bad colour \"{}\"; using white", hex);
    return White();
  }
  const unsigned long v = std::strtoul(hex, nullptr, 16);
  if (n == 6) return Rgb8((v >> 16) & 255, (v >> 8) & 255, v & 255);
  return Rgb8((v >> 24) & 255, (v >> 16) & 255, (v >> 8) & 255, v & 255);
}

}  // namespace engine

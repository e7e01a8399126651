#pragma once

#include <cstdint>
#include <functional>

namespace Pebblekit {

// A grid cell: x is the column, -2..2 with 0 the centre; y the row counted downwards, 0 the surface.
struct Coordinates {
  int32_t x = 0;
  int32_t y = 0;

  constexpr Coordinates() = default;
  constexpr Coordinates(int32_t x_, int32_t y_) : x(x_), y(y_) {}
  constexpr bool operator==(const Coordinates&) const = default;
};

}  // namespace Pebblekit

template <>
struct std::hash<Pebblekit::Coordinates> {
  size_t operator()(const Pebblekit::Coordinates& c) const noexcept {
    return std::hash<int64_t>{}((static_cast<int64_t>(c.x) << 32) ^ static_cast<uint32_t>(c.y));
  }
};

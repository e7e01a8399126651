#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace Pebblekit {

// The default hashing and equality of map keys. Hashes are 32-bit and stable across runs
// (integers hash to themselves, texts by FNV-1a), so a map behaves the same on every start.
template <typename T>
class MapEqualityComparer {
 public:
  int32_t GetHashCode(const T& value) const {
    if constexpr (std::is_enum_v<T>) {
      return HashInteger(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_integral_v<T>) {
      return HashInteger(value);
    } else if constexpr (std::is_floating_point_v<T>) {
      if (value == T{}) return 0;  // 0.0 and -0.0 are equal keys
      if constexpr (sizeof(T) == 4) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return static_cast<int32_t>(bits);
      } else {
        uint64_t bits;
        std::memcpy(&bits, &value, 8);
        return static_cast<int32_t>(static_cast<uint32_t>(bits) ^ static_cast<uint32_t>(bits >> 32));
      }
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
      return HashText(std::string_view(value));
    } else if constexpr (std::is_pointer_v<T>) {
      return HashInteger(reinterpret_cast<uintptr_t>(value));
    } else {
      return static_cast<int32_t>(std::hash<T>{}(value));
    }
  }

  bool Equals(const T& a, const T& b) const { return a == b; }

  bool operator==(const MapEqualityComparer&) const = default;

 private:
  template <typename I>
  static int32_t HashInteger(I v) {
    if constexpr (sizeof(I) <= 4) {
      return static_cast<int32_t>(v);
    } else {
      const auto u = static_cast<uint64_t>(v);
      return static_cast<int32_t>(static_cast<uint32_t>(u) ^ static_cast<uint32_t>(u >> 32));
    }
  }

  static int32_t HashText(std::string_view s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) {
      h ^= c;
      h *= 16777619u;
    }
    return static_cast<int32_t>(h);
  }
};

}  // namespace Pebblekit

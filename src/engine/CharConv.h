#pragma once

#include <charconv>
#include <system_error>
#include <type_traits>

// std::from_chars / std::to_chars for every arithmetic type. libc++ 13 (the browser build's)
// has them for integers only; there floating-point values go through the C library with the
// same results: no leading blanks, "+" or hex prefix accepted; the shortest text that reads
// back as the same value, fixed or exponent, whichever is shorter.
namespace engine {

namespace charconv {
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value);
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value);
std::to_chars_result FloatToChars(char* first, char* last, float value);
std::to_chars_result FloatToChars(char* first, char* last, double value);
}  // namespace charconv

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#define DELVORA_FLOAT_CHARCONV_FALLBACK 1
#endif

template <typename T>
std::from_chars_result FromChars(const char* first, const char* last, T& value) {
#ifdef DELVORA_FLOAT_CHARCONV_FALLBACK
  if constexpr (std::is_floating_point_v<T>)
    return charconv::FloatFromChars(first, last, value);
  else
#endif
    return std::from_chars(first, last, value);
}

template <typename T>
std::to_chars_result ToChars(char* first, char* last, T value) {
#ifdef DELVORA_FLOAT_CHARCONV_FALLBACK
  if constexpr (std::is_floating_point_v<T>)
    return charconv::FloatToChars(first, last, value);
  else
#endif
    return std::to_chars(first, last, value);
}

}  // namespace engine

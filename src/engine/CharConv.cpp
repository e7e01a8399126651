/*
 * Converts float and double to and from text through strtof, strtod and snprintf, keeping the
 * from_chars and to_chars conventions. Reading filters out prefixes the C functions would take too
 * freely, parses a terminated copy, then maps the stop position back into the caller's range.
 * Writing searches for the fewest digits that read back as the same value, and Shortest lays them
 * out. Nothing is kept between calls except what the C library leaves in errno.
 */
#include "engine/CharConv.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace engine::charconv {
namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }

// Parses at T's own precision: reading a float through strtod and then narrowing would round twice
// and could land on a neighbouring value.
template <typename T>
T Strto(const char* s, char** end) {
  if constexpr (std::is_same_v<T, float>)
    return std::strtof(s, end);
  else
    return std::strtod(s, end);
}

template <typename T>
std::from_chars_result FromCharsVia(const char* first, const char* last, T& value) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  // What strtod reads beyond from_chars: blanks, "+", hex; from_chars needs a digit, a "." or inf/nan.
  const bool starts_well = p != last && (Digit(*p) || *p == '.' || *p == 'i' || *p == 'I' || *p == 'n' || *p == 'N');
  // For "0x1F" only the "0" is copied below, so the result is 0 with the stop at the "x", as
  // from_chars gives.
  const bool hex = p + 1 < last && p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
  if (!starts_well) return {first, std::errc::invalid_argument};
  // The range need not end in a null, which strtod requires, hence the copy.
  std::string text(first, hex ? p + 1 : last);
  char* end = nullptr;
  // The C functions set errno on a range error but never clear it, so an old ERANGE would be
  // mistaken for this call's.
  errno = 0;
  const T v = Strto<T>(text.c_str(), &end);
  if (end == text.c_str()) return {first, std::errc::invalid_argument};
  const char* stop = first + (end - text.c_str());
  // ERANGE alone is not a failure, since a subnormal result may set it too; only overflow to
  // infinity or underflow to zero is refused, with value left untouched.
  if (errno == ERANGE && (std::isinf(v) || v == 0)) return {stop, std::errc::result_out_of_range};
  value = v;
  return {stop, std::errc()};
}

// Writes digits and exponent in the form to_chars picks: fixed unless the exponent form is shorter.
// A whole number in fixed form shows its exact value, as printf's %.0f does.
template <typename T>
std::string Shortest(const std::string& digits, int exp10, bool negative, T value) {
  std::string fixed;
  const int n = static_cast<int>(digits.size());
  if (exp10 >= 0) {
    // 1500 arrives as digits "15" with exp10 3, so two zeros are appended.
    if (n <= exp10 + 1) {
      fixed = digits + std::string(exp10 + 1 - n, '0');
    } else {
      fixed = digits.substr(0, exp10 + 1) + "." + digits.substr(exp10 + 1);
    }
  } else {
    fixed = "0." + std::string(-exp10 - 1, '0') + digits;
  }
  std::string sci = digits.substr(0, 1);
  if (n > 1) sci += "." + digits.substr(1);
  char e[8];
  std::snprintf(e, sizeof e, "e%c%02d", exp10 < 0 ? '-' : '+', exp10 < 0 ? -exp10 : exp10);
  sci += e;
  // A tie goes to fixed: 0.0001 becomes "1e-04" (5 characters against 6), while 10000 stays
  // "10000" (5 each).
  if (sci.size() < fixed.size()) return negative ? "-" + sci : sci;
  // Padding with zeros can differ from the stored number: 2^60 has the shortest digits
  // 1152921504606847 but prints as 1152921504606846976. The sign comes from value here, so
  // negative is not applied.
  if (exp10 >= n - 1) {
    char whole[400];
    std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(value));
    return whole;
  }
  return negative ? "-" + fixed : fixed;
}

template <typename T>
std::to_chars_result ToCharsVia(char* first, char* last, T value) {
  std::string out;
  if (std::isnan(value)) {
    out = std::signbit(value) ? "-nan" : "nan";
  } else if (std::isinf(value)) {
    out = value < 0 ? "-inf" : "inf";
  } else if (value == 0) {
    out = std::signbit(value) ? "-0" : "0";
  } else {
    constexpr int kMaxDigits = std::numeric_limits<T>::max_digits10;
    char buf[64];
    // For 1500 one digit gives "2e+03", which reads back wrong; two give "1.5e+03" and the loop
    // stops. max_digits10 digits are enough for any value.
    for (int prec = 1; prec <= kMaxDigits; ++prec) {
      std::snprintf(buf, sizeof buf, "%.*e", prec - 1, static_cast<double>(value));
      if (Strto<T>(buf, nullptr) == value || prec == kMaxDigits) break;
    }
    // buf is "[-]d[.ddd]e[+-]xx"
    const char* p = buf;
    const bool negative = *p == '-';
    if (negative) ++p;
    std::string digits;
    for (; *p != 'e'; ++p)
      if (Digit(*p)) digits += *p;
    const int exp10 = std::atoi(p + 1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    out = Shortest(digits, exp10, negative, value);
  }
  // On a short buffer nothing is written; on success no terminating null is added.
  if (static_cast<size_t>(last - first) < out.size()) return {last, std::errc::value_too_large};
  std::memcpy(first, out.data(), out.size());
  return {first + out.size(), std::errc()};
}

}  // namespace

std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
  return FromCharsVia(first, last, value);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value) {
  return FromCharsVia(first, last, value);
}
std::to_chars_result FloatToChars(char* first, char* last, float value) { return ToCharsVia(first, last, value); }
std::to_chars_result FloatToChars(char* first, char* last, double value) { return ToCharsVia(first, last, value); }

}  // namespace engine::charconv

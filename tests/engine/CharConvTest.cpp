/*
 * Holds FloatToChars and FloatFromChars to the results of std::to_chars and std::from_chars, for
 * both float and double. Writing is compared as text over edge values and seeded random numbers;
 * reading is compared by error code, by where the parse stopped and by the value. The reference
 * comes from the standard library at run time, so that library must support floating-point
 * conversion.
 */
#include "engine/CharConv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using engine::charconv::FloatFromChars;
using engine::charconv::FloatToChars;

// The shortest text of a double takes at most 24 characters, so 64 bytes are enough. to_chars
// writes no terminating zero; the returned pointer marks the end.
template <typename T>
std::string Std(T v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

template <typename T>
std::string Fallback(T v) {
  char buf[64];
  const auto r = FloatToChars(buf, buf + sizeof buf, v);
  EXPECT_EQ(r.ec, std::errc());
  return std::string(buf, r.ptr);
}

template <typename T>
std::vector<T> Values() {
  std::vector<T> v = {T(0),   -T(0),         T(1),      T(-1),   T(0.1),     T(0.5),          T(1.5),
                      T(10),  T(100000),     T(123456), T(1e7),  T(1e16),    T(1e20),         T(1e-4),
                      T(1e-5), T(0.00012345), T(3.14159), T(2.5e-7), T(1234.5678), T(-98765.4321), T(1) / T(3),
                      std::numeric_limits<T>::max(),      std::numeric_limits<T>::min(),
                      std::numeric_limits<T>::denorm_min(), std::numeric_limits<T>::lowest(),
                      std::numeric_limits<T>::infinity(), -std::numeric_limits<T>::infinity()};
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> mantissa(-10, 10);
  // The low exponents reach into float's denormal range, which starts below about 1.18e-38.
  std::uniform_int_distribution<int> exponent(-40, 38);
  for (int i = 0; i < 2000; ++i) v.push_back(static_cast<T>(mantissa(rng) * std::pow(10.0, exponent(rng))));
  return v;
}

// The browser build's fallback writes exactly what the standard library writes here.
TEST(CharConv, FallbackWritesTheStandardShortestText) {
  for (float v : Values<float>()) EXPECT_EQ(Fallback(v), Std(v)) << "float " << Std(v);
  for (double v : Values<double>()) EXPECT_EQ(Fallback(v), Std(v)) << "double " << Std(v);
  EXPECT_EQ(Fallback(std::numeric_limits<double>::quiet_NaN()), "nan");
}

TEST(CharConv, FallbackReadsWhatTheStandardReads) {
  // Many of these parse only in part: "1e+" stops after the 1, "12abc" after the 12 and "0x1A"
  // after the 0, while "+1" and " 1" are refused at the first character.
  const std::vector<std::string> texts = {"0",    "-0",     "1.5",   "-2.25e3", ".5",     "5.",    "1e",     "1e+",
                                          "12abc", "0x1A",  "-0x10", "+1",     " 1",     "",      "-",      ".",
                                          "e5",   "inf",    "-inf",  "nan",    "1e999",  "-1e999", "1e-999", "3.4e38",
                                          "1,5",  "007.25", "1e-45", "infinity"};
  for (const std::string& t : texts) {
    float a = 42, b = 42;
    const auto ra = std::from_chars(t.data(), t.data() + t.size(), a);
    const auto rb = FloatFromChars(t.data(), t.data() + t.size(), b);
    EXPECT_EQ(rb.ec, ra.ec) << '"' << t << '"';
    EXPECT_EQ(rb.ptr - t.data(), ra.ptr - t.data()) << '"' << t << '"';
    // NaN is left out because it never equals itself; for it the error code and end pointer have
    // to do.
    if (ra.ec == std::errc() && !std::isnan(a)) EXPECT_EQ(b, a) << '"' << t << '"';
    double c = 42, d = 42;
    const auto rc = std::from_chars(t.data(), t.data() + t.size(), c);
    const auto rd = FloatFromChars(t.data(), t.data() + t.size(), d);
    EXPECT_EQ(rd.ec, rc.ec) << '"' << t << '"';
    EXPECT_EQ(rd.ptr - t.data(), rc.ptr - t.data()) << '"' << t << '"';
    if (rc.ec == std::errc() && !std::isnan(c)) EXPECT_EQ(d, c) << '"' << t << '"';
  }
}

TEST(CharConv, FallbackRefusesATooSmallBuffer) {
  char buf[3];
  // The text 1234.5 needs six characters and the buffer has three.
  EXPECT_EQ(FloatToChars(buf, buf + sizeof buf, 1234.5).ec, std::errc::value_too_large);
}

}  // namespace

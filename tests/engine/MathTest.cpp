/*
 * Checks hex colour parsing, with its white fallback, and linear interpolation of floats, vectors
 * and colours.
 */
#include "engine/Math.h"

#include <gtest/gtest.h>

#include "engine/Log.h"

namespace {

using engine::Color;

TEST(MathTest, ColorFromHexReadsSixAndEightDigits) {
  struct Case {
    const char* text;
    Color expected;
  };
  const Case cases[] = {
      {"#ff8000", Color::Rgb8(255, 128, 0)},
      {"ff8000", Color::Rgb8(255, 128, 0)},
      {"#23284ad8", Color::Rgb8(0x23, 0x28, 0x4a, 0xd8)},
      {"#00000000", Color{0, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(Color::FromHex(c.text), c.expected) << c.text;
}

TEST(MathTest, BadColourTextGivesWhiteAndSaysSo) {
  for (const char* bad : {"#12345g", "#zzzzzz", "#fff", "", "#1234567"}) {
    // Cleared for each text, so that an error logged for an earlier one cannot satisfy the check
    // below.
    engine::Log::ClearCaptured();
    EXPECT_EQ(Color::FromHex(bad), Color::White()) << bad;
    EXPECT_TRUE(engine::Log::HasCaptured("bad colour", engine::Log::Level::ERROR)) << bad;
  }
  // Null is accepted and gives the same white.
  EXPECT_EQ(Color::FromHex(nullptr), Color::White());
}

TEST(MathTest, LerpIsExactAtTheEndsAndLinearBetween) {
  const engine::Vec3 a{1, 2, 3}, b{-1, 6, 3};
  EXPECT_EQ(engine::Lerp(a, b, 0), a);
  EXPECT_EQ(engine::Lerp(a, b, 0.5f), (engine::Vec3{0, 4, 3}));
  EXPECT_EQ(engine::Lerp(2.f, 4.f, 0.25f), 2.5f);
  const Color mid = engine::Lerp(Color::Black(), Color::White(), 0.5f);
  // Both ends have alpha 1, so alpha stays 1 while the other channels meet at 0.5.
  EXPECT_EQ(mid, (Color{0.5f, 0.5f, 0.5f, 1}));
}

}  // namespace

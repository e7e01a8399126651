#include <gtest/gtest.h>

#include <cstdio>

#include "drivers/AutoDigDriver.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "support/HomeBoot.h"

namespace {

// From the title on, through a dig and its results, on a renderer that rasterises as a
// window does: every label finds its font open and its characters drawn before (behind the
// loading bar), so no screen's first labels pay for a font or for new glyphs.
TEST(DigTextTest, NoFontOpensAndNoGlyphIsNewAfterTheTitle) {
  support::HomeBoot boot({.backend = support::Harness::Backend::BLIND, .width = 540, .height = 960});
  ASSERT_TRUE(boot.BootToTitle());
  const int64_t opened = engine::Font::OpenCount(), drawn = engine::Font::FirstDrawnCount();
  const int64_t renders = engine::Text::TotalRenderCount();
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  AutoDigDriver::Options o;
  o.digs = 1;
  o.out = out;
  AutoDigDriver driver(boot.h().world(), o);
  for (int i = 0; i < 60 * 60 * 5 && !driver.done(); ++i) boot.h().Step();
  std::fclose(out);
  ASSERT_TRUE(driver.passed()) << driver.failure();
  EXPECT_GT(engine::Text::TotalRenderCount() - renders, 20) << "the dig's screens drew their labels";
  EXPECT_EQ(engine::Font::OpenCount(), opened);
  EXPECT_EQ(engine::Font::FirstDrawnCount(), drawn);
}

}  // namespace

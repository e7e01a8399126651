#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/render/BarsBackdrop.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlRenderer.h"
#include "engine/World.h"
#include "support/HomeBoot.h"

namespace {

// The bars around the boxed picture show the screen's own background, darkened and blurred,
// not black: an offscreen frame of the real home screen at a window wider than 3:4 and one
// taller than 9:21.
class LetterboxBarsTest : public ::testing::TestWithParam<std::pair<int, int>> {
 protected:
  engine::Color PixelAt(SDL_Surface* s, int x, int y) {
    const Uint32 px = *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4);
    Uint8 r, g, b, a;
    SDL_GetRGBA(px, s->format, &r, &g, &b, &a);
    return engine::Color::Rgb8(r, g, b, a);
  }
  support::HomeBoot boot;
};

TEST_P(LetterboxBarsTest, BarsShowTheBackgroundNotBlack) {
  const auto [w, h] = GetParam();
  ASSERT_TRUE(boot.BootToHome());
  std::shared_ptr<engine::SdlRenderer> renderer = engine::SdlRenderer::CreateOffscreen(w, h);
  ASSERT_NE(renderer, nullptr);
  auto& rs = boot.h().world().Service<engine::RenderSystem>();
  rs.SetRenderer(renderer);
  boot.h().Step();  // draws the background, which the bars take between frames
  boot.h().Step();
  rs.sprites().bars().FinishPending(*renderer);
  EXPECT_EQ(rs.sprites().bars().shown().rfind(engine::BarsBackdrop::kFolder, 0), 0u) << rs.sprites().bars().shown();
  boot.h().Step();
  SDL_Surface* s = renderer->surface();
  const std::string name = "bars_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
  EXPECT_EQ(IMG_SavePNG(s, (std::filesystem::path(testing::TempDir()) / name).c_str()), 0);
  rs.SetRenderer(nullptr);

  const bool wide = w * 4 > h * 3;
  // Near the top of the bar (sky on the home screen) and near its bottom (earth).
  const engine::Color top = wide ? PixelAt(s, 4, h / 8) : PixelAt(s, w / 2, 2);
  const engine::Color bottom = wide ? PixelAt(s, w - 5, h - h / 8) : PixelAt(s, w / 2, h - 3);
  for (const engine::Color& c : {top, bottom}) {
    EXPECT_GT(std::max({c.r, c.g, c.b}), 0.06f) << "black: " << c.r << " " << c.g << " " << c.b;
    // Darkened: no brighter than the art itself gets in the bars.
    EXPECT_LT(std::max({c.r, c.g, c.b}), engine::BarsBackdrop::kDarken + 0.02f);
  }
  EXPECT_GT(top.b, top.r) << "the sky's blue above";
  EXPECT_GT(bottom.r, bottom.b) << "the earth's brown below";
}

INSTANTIATE_TEST_SUITE_P(Shapes, LetterboxBarsTest, ::testing::Values(std::pair{1000, 700}, std::pair{400, 1200}),
                         [](const auto& info) { return info.param.first > info.param.second ? "wide" : "tall"; });

}  // namespace

#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlRenderer.h"
#include "engine/World.h"
#include "support/HomeBoot.h"

namespace support {

// The real game booted headless, with a software renderer swapped in only for the frames a
// test wants to look at; the rest runs without drawing.
class HomeLookTest : public ::testing::Test {
 protected:
  // Draws one frame, keeps it as a PNG under the test's temp dir and reads pixels from it.
  void Shot(const std::string& name) {
    auto& rs = boot.h().world().Service<engine::RenderSystem>();
    rs.SetRenderer(renderer);
    boot.h().Step();
    EXPECT_TRUE(renderer->SaveFrame(std::filesystem::path(testing::TempDir()) / name));
    rs.SetRenderer(nullptr);
  }
  engine::Color PixelAt(int x, int y) {
    SDL_Surface* surf = renderer->surface();
    const Uint32 px =
        *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surf->pixels) + y * surf->pitch + x * 4);
    Uint8 r, g, b, a;
    SDL_GetRGBA(px, surf->format, &r, &g, &b, &a);
    return engine::Color::Rgb8(r, g, b, a);
  }
  HomeBoot boot;
  std::shared_ptr<engine::SdlRenderer> renderer = engine::SdlRenderer::CreateOffscreen(540, 960);
};

}  // namespace support

/*
 * Fits each canvas, walks its nodes and has their graphics paint through one shared UiPainter. The
 * two-argument form picks the sprite cache and hands over to the other form, which draws. A
 * per-world UiDrawState carries the white texture, a cache of its own and the canvas list between
 * frames.
 */
#include "engine/ui/CanvasDraw.h"

#include <memory>
#include <vector>

#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteCache.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasWalker.h"
#include "engine/ui/UiPainter.h"

namespace engine {
namespace {

// Per world: what the pass keeps between frames for the renderer it last drew to.
struct UiDrawState {
  explicit UiDrawState(World&) { canvases.reserve(8); }
  uint64_t renderer = 0;  // its serial
  std::shared_ptr<Texture> white;
  std::unique_ptr<SpriteCache> own_sprites;
  std::vector<Canvas*> canvases;

  // Drops what was made for another renderer, told apart by serial. A white texture that could not
  // be made is tried again at the next call.
  void Use(Renderer& r) {
    if (renderer == r.serial() && white) return;
    renderer = r.serial();
    own_sprites.reset();
    white = UiPainter::MakeWhite(r);
  }
};

}  // namespace

void DrawCanvas(World& world, Renderer& renderer, SpriteCache& sprites) {
  UiDrawState& st = world.Service<UiDrawState>();
  st.Use(renderer);
  if (!st.white) return;
  Canvas::SetOutputSize(renderer.OutputWidth(), renderer.OutputHeight());
  UiPainter painter(renderer, sprites, *st.white);
  Canvas::RootCanvases(world, st.canvases);
  for (Canvas* c : st.canvases) {
    c->Fit();
    CanvasWalker::Walk(*c, [&](const UiNode& u) {
      // A child starts from its parent's alpha product, so zero here stays zero below and the
      // subtree can be skipped.
      if (u.alpha <= 0.f) return false;
      // The walker collects disabled graphics too, hence the check.
      for (int i = 0; i < u.graphicCount; ++i)
        if (u.graphics[i]->isActiveAndEnabled()) u.graphics[i]->Draw(painter, u);
      return true;
    });
  }
}

void DrawCanvas(World& world, Renderer& renderer) {
  RenderSystem& rs = world.Service<RenderSystem>();
  if (rs.renderer() == &renderer) {
    DrawCanvas(world, renderer, rs.sprites());
    return;
  }
  UiDrawState& st = world.Service<UiDrawState>();
  st.Use(renderer);
  // Comes after Use, which discards a cache made for another renderer.
  if (!st.own_sprites) st.own_sprites = std::make_unique<SpriteCache>(renderer);
  DrawCanvas(world, renderer, *st.own_sprites);
}

}  // namespace engine

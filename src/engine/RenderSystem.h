#pragma once

#include <functional>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/Renderer.h"
#include "engine/SpriteCache.h"

namespace engine {

class Camera;
class Node;
class SpriteRenderer;
class Template;
class World;

// Draws the world each frame (as the world's RENDER hook): clear to the main camera's
// background, world sprites by sortingOrder (ties in hierarchy order) through Camera::main(),
// then the UI pass. Presenting is left to the owner of the loop (App), so a frame can be
// read back before it is shown.
class RenderSystem {
 public:
  using UiPass = std::function<void(World&, Renderer&)>;

  explicit RenderSystem(World& world);
  ~RenderSystem();
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  void SetRenderer(std::shared_ptr<Renderer> renderer);
  Renderer* renderer() const { return renderer_.get(); }
  // Only valid once a renderer is set.
  SpriteCache& sprites() { return *cache_; }
  // Replaces the UI pass drawn after the world sprites.
  void SetUiPass(UiPass pass) { ui_pass_ = std::move(pass); }

  // Draws one frame now (no present).
  void Render();
  // Starts, on the worker pool, the rasters every sprite under root (shown or hidden) would
  // be drawn with at its current size, so it is in before it shows.
  void Prewarm(const Node& root);
  // The same for a UI template not instantiated yet (a panel opened later): its images at the
  // sizes its layout gives them as a child of the canvas, read from the template's data.
  void Prewarm(const Template& ui);
  // The same for a world template not instantiated yet (tiles, items, effects spawned later):
  // its sprites at every camera scale from min_ppu to max_ppu output pixels per world unit,
  // each also up to max_scale times larger (nodes scaled at random or tweened).
  void PrewarmWorld(const Template& world, float min_ppu, float max_ppu, float max_scale = 1.f);
  // Sprites drawn by the last Render.
  int lastSpriteCount() const { return last_sprites_; }

 private:
  struct Item {
    SpriteRenderer* sprite;
    int order;
    int index;
  };
  void Collect();
  void DrawSprite(const SpriteRenderer& sr, const Camera& cam, float ppu);
  static uint64_t RangedKey(const Sprite& s, bool grey) { return s.id() * 2 + (grey ? 1 : 0); }

  World& world_;
  std::shared_ptr<Renderer> renderer_;
  std::unique_ptr<SpriteCache> cache_;
  UiPass ui_pass_;
  int hook_ = 0;
  int begin_hook_ = 0;
  int last_sprites_ = 0;
  std::vector<Item> items_;
  std::vector<const Node*> stack_;
  // Sprites PrewarmWorld covered over a zoom range.
  std::unordered_set<uint64_t> ranged_;
};

}  // namespace engine

#pragma once

#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/SpriteCache.h"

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
  // The same for a template instance just made, except for world sprites PrewarmWorld covered.
  void PrewarmInstance(const Node& root);
  // For a UI template not instantiated yet (a panel opened later): its images at the sizes its
  // layout gives them as a child of the canvas, read from the template's data, made ready in
  // the disk cache (SpriteCache::PrewarmLater) rather than held.
  void Prewarm(const Template& ui);
  // The same for a world template not instantiated yet (tiles, items, effects spawned later):
  // its sprites at every camera scale from min_ppu to max_ppu output pixels per world unit,
  // each also up to max_scale times larger (nodes scaled at random or tweened).
  void PrewarmWorld(const Template& world, float min_ppu, float max_ppu, float max_scale = 1.f);
  // Sprites drawn by the last Render.
  int lastSpriteCount() const { return last_sprites_; }
  // World sprites are left out where later sprites drawn at full alpha hide them with their
  // opaque cores, or (on a renderer with ExactClip) drawn in clipped pieces of what shows. On
  // by default; the picture is the same.
  void SetOcclusion(bool on) { occlusion_ = on; }
  // Of the last Render's world sprites: those left out whole, those drawn in pieces, and the
  // output pixels left undrawn under the cores; covered: their cores cover all of the output,
  // so the frame began with Renderer::ClearCovered.
  struct OcclusionStats {
    int hidden = 0, pieced = 0;
    int64_t pixels_saved = 0;
    bool covered = false;
  };
  const OcclusionStats& lastOcclusion() const { return occlusion_stats_; }
  // A sprite is cut into at most this many pieces; one that needs more is drawn whole.
  static constexpr int kMaxPieces = 96;

  // A new output size (window resize, fullscreen, another display's pixel density) wants
  // other size classes. Meanwhile misses draw the old rasters scaled (streaming); once the
  // size has held for kResizeSettleFrames frames (a drag resize changes it every frame), the
  // whole scene, shown or hidden, is prewarmed for it, then every walk added here, one a frame.
  static constexpr int kResizeSettleFrames = 12;
  // A walk prewarming what may show later (panels, world prefabs); the same key replaces it.
  void AddResizePrewarm(const std::string& key, std::function<void(RenderSystem&)> walk);
  // Told w×h whenever the cache holds a whole size's working set: the size being left, on
  // the first frame at another one, and the new size once its prewarm is in.
  void SetWorkingSetListener(std::function<void(int w, int h)> listener) { working_set_listener_ = std::move(listener); }
  // Resize prewarms started so far, and whether the last is still coming in.
  int resizePrewarms() const { return resize_prewarms_; }
  bool resizePrewarmLoading() const { return resize_ == ResizeState::LOADING; }
  // The cache's raster count when the last resize prewarm had come in.
  int rastersWhenResizeLoaded() const { return rasters_when_loaded_; }

 private:
  struct Item {
    SpriteRenderer* sprite;
    int order;
    int index;
  };
  enum class ResizeState { STEADY, SETTLING, LOADING };
  void WatchOutputSize();
  void PrewarmForResize();
  void PrewarmNodes(const Node& root, bool skip_ranged);
  void Collect();
  // Whole pixels [x0, x1) × [y0, y1).
  struct Box {
    int x0, y0, x1, y1;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    int64_t area() const { return empty() ? 0 : int64_t(x1 - x0) * (y1 - y0); }
  };
  // A world sprite as it will be drawn, with the output pixels it may touch.
  struct Draw {
    const Texture* tex;
    Rect dst;
    float angle;  // SDL's, degrees clockwise
    Vec2 pivot;
    bool flip_x, flip_y;
    Color tint;
    Box bounds;
    int first_piece = 0, pieces = -1;  // into pieces_; -1: drawn whole
  };
  bool Place(const SpriteRenderer& sr, const Camera& cam, float ppu, Draw* out);
  // Back to front: what later draws' cores hide is left out of the earlier ones.
  void Occlude(int ow, int oh);
  bool CoresCover(int ow, int oh);
  void Emit(const Draw& d);
  static uint64_t RangedKey(const Sprite& s, bool grey) { return s.id() * 2 + (grey ? 1 : 0); }

  World& world_;
  std::shared_ptr<Renderer> renderer_;
  std::unique_ptr<SpriteCache> cache_;
  UiPass ui_pass_;
  int hook_ = 0;
  int begin_hook_ = 0;
  int last_sprites_ = 0;
  std::vector<Item> items_;
  std::vector<Draw> draws_;
  std::vector<Box> pieces_;
  std::vector<Box> cores_, scratch_, next_;
  bool occlusion_ = true;
  OcclusionStats occlusion_stats_;
  std::vector<const Node*> stack_;
  std::map<std::string, std::function<void(RenderSystem&)>> resize_walks_;
  std::vector<std::string> walks_left_;  // keys, the next one last
  std::function<void(int, int)> working_set_listener_;
  ResizeState resize_ = ResizeState::STEADY;
  int sized_w_ = 0, sized_h_ = 0;  // the size the cache's working set is for
  int seen_w_ = 0, seen_h_ = 0;    // the size while settling
  long long seen_since_ = 0;       // cache frame it was first seen
  int resize_prewarms_ = 0;
  int rasters_before_resize_ = 0;
  int rasters_when_loaded_ = 0;
  long long resize_started_ = 0;
  // Sprites PrewarmWorld covered over a zoom range.
  std::unordered_set<uint64_t> ranged_;
};

}  // namespace engine

#pragma once

#include <cstdint>
#include <future>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Renderer.h"
#include "engine/Sprite.h"

namespace engine {

// Textures of sprites for one renderer. An SVG is rasterised at the pixel size it is drawn at
// (its aspect kept, the long side rounded up to a step of 8 px so small size changes reuse
// the same texture); a PNG has one
// texture at its own size. Greyed variants are separate entries. Least recently used
// entries go once the cache holds more than its pixel budget.
//
// Rasterising can run on a small pool of worker threads: Prewarm starts the images a frame
// is about to need, and a deferring frame starts every miss in the background and draws the
// placeholder for it until FinishPending. Decoding happens off the main thread; textures
// are only ever created on it (the renderer is not thread-safe).
class SpriteCache {
 public:
  static constexpr int kStep = 8;

  struct PrewarmItem {
    std::shared_ptr<const Sprite> sprite;
    int w = 0, h = 0;  // drawn size in output pixels, as given to Get
    bool grey = false;
  };

  explicit SpriteCache(Renderer& renderer, int64_t pixel_budget = 64ll << 20 >> 2);
  ~SpriteCache();

  // The texture to draw the sprite with at w×h output pixels (never null: a failed raster
  // gives the placeholder).
  const Texture& Get(const Sprite& sprite, int w, int h, bool grey = false);
  // The magenta/black checker drawn for missing sprites.
  const Texture& Placeholder();
  void Clear();

  // Starts rasterising each item that is neither cached nor under way (nothing for a
  // renderer that does not draw). Get of the same sprite and bucket then waits for it.
  void Prewarm(const std::vector<PrewarmItem>& items);
  // While deferring, a miss starts its raster in the background and Get returns the
  // placeholder. EndDeferring gives how many misses were deferred since BeginDeferring;
  // their draws are only right once FinishPending has run and the frame is drawn again.
  void BeginDeferring();
  int EndDeferring();
  // Waits for every raster under way (the calling thread helps) and uploads the results.
  void FinishPending();
  int pendingCount() const { return static_cast<int>(pending_.size()); }

  // Tests and measurements: how many images were decoded or rasterised so far.
  int rasterCount() const { return raster_count_; }
  int size() const { return static_cast<int>(entries_.size()); }
  static int RoundUp(int px) { return px <= kStep ? kStep : (px + kStep - 1) / kStep * kStep; }

 private:
  struct Key {
    uint64_t sprite;
    int w, h;
    bool grey;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      return std::hash<uint64_t>()(k.sprite * 0x9E3779B97F4A7C15ull ^ (uint64_t(k.w) << 32) ^
                                   (uint64_t(k.h) << 1) ^ uint64_t(k.grey));
    }
  };
  struct Entry {
    std::shared_ptr<Texture> texture;
    std::list<Key>::iterator lru;
  };

  struct Raster;
  using RasterFuture = std::future<std::shared_ptr<Raster>>;

  Key KeyFor(const Sprite& sprite, int w, int h, bool grey) const;
  void Start(const Sprite& sprite, const Key& key);
  std::shared_ptr<Texture> Upload(RasterFuture& raster);
  const Texture& Insert(const Key& key, std::shared_ptr<Texture> tex);
  std::shared_ptr<Texture> Load(const Sprite& sprite, int w, int h, bool grey);
  void Evict();

  Renderer& renderer_;
  int64_t pixel_budget_;
  int64_t pixels_ = 0;
  int raster_count_ = 0;
  std::unordered_map<Key, Entry, KeyHash> entries_;
  std::list<Key> lru_;  // most recent first
  std::shared_ptr<Texture> placeholder_;
  std::unordered_map<Key, RasterFuture, KeyHash> pending_;
  bool deferring_ = false;
  int deferred_ = 0;
};

}  // namespace engine

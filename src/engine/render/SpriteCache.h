#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/BarsBackdrop.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

struct SDL_Surface;

namespace engine {

class RasterDiskCache;
struct RasterJob;

// Textures of sprites for one renderer.
//
// An SVG is rasterised at a few size classes: the long side on a ladder of √2 steps, never
// above the output's size (a picture larger than the window is drawn upscaled from a window-
// sized raster) nor 8192 px. A draw takes the raster nearest its size within a bounded scale
// (kMaxUp larger, kMaxDown smaller, anything smaller for tiny draws), so tweened and random
// scales reuse what is there. A large world sprite (a ground tile) is drawn from its own
// class, the smallest at least its size, whenever that raster is held, under way or on the
// disk (PrewarmWorldRange puts every class of a zoom range there): sampled from a raster far
// larger, each pixel it fills reads more texels. A PNG has one texture at its own size;
// greyed variants are separate entries.
//
// Rasters are made on a small pool of worker threads and uploaded on the main thread (the
// renderer is not thread-safe). A miss
//  - in a deferring frame (a scene's first) starts the raster and gives the placeholder; the
//    owner of the loop waits with FinishPending and draws the frame again before showing it;
//  - when streaming (a window after its first frame) starts the raster and gives the nearest
//    raster there is, drawn scaled, or null (nothing to draw yet): no frame waits;
//  - otherwise (tests, headless screenshots) waits for the raster.
//
// Eviction runs only between frames, least recently drawn first, and never takes a texture
// drawn in the last frame, nor one prewarmed for what comes next that has not shown yet: the
// budget grows with the working set rather than thrash. What may show much later (panels not
// opened yet, world prefabs over a zoom range) is prewarmed to the disk cache only, so the
// budget holds what shows, not everything there is; a miss the disk can answer, with nothing
// of the sprite to draw meanwhile, is read at once (within a time allowance a frame), so such a
// sprite shows on the frame it first draws.
class SpriteCache {
 public:
  static constexpr int kMaxSide = Sprite::kMaxRasterSide;
  static constexpr float kMaxUp = 1.5f;
  static constexpr float kMaxDown = 3.f;
  // Draws below this long side take any larger raster (a tween from or to nothing).
  static constexpr int kTiny = 48;
  // World draws of this class and above take the raster of their own class (see WantSide):
  // below it the texels a minified draw reads cost little, and every class of every small
  // sprite over a zoom range would fill the disk cache.
  static constexpr int kOwnClassFrom = 362;
  // Budget when none is given: this many windows' worth of pixels, twice what a frame draws,
  // or what is prewarmed and not shown yet plus a frame (a scene's prewarmed sprites are not
  // evicted before they show), whichever is largest.
  static constexpr int kBudgetScreens = 10;
  // A prewarmed raster is kept for its first draw this many frames after it came in (with no
  // disk cache, for as long as the output keeps its size).
  static constexpr int kPrewarmKeptFrames = 300;
  // Prewarmed rasters uploaded between two frames: this many windows' worth of pixels at most.
  static constexpr int kUploadScreens = 2;
  // Pixels made on the workers and not uploaded yet: this many windows' worth at most (the
  // workers wait), so a raster is held twice only for the few frames its upload waits.
  static constexpr int kMadeScreens = 4;
  // Evicted between two frames: this many windows' worth of pixels at most.
  static constexpr int kEvictScreens = 4;

  // Makes a new ARGB8888 surface of the sprite at w×h; any thread; null on failure (with
  // IMG_GetError or SDL_GetError set).
  using Rasteriser = std::function<SDL_Surface*(const Sprite&, int w, int h)>;

  struct PrewarmItem {
    std::shared_ptr<const Sprite> sprite;
    int w = 0, h = 0;  // drawn size in output pixels, as given to Get
    bool grey = false;
  };

  // pixel_budget 0: derived from the output size and the working set.
  explicit SpriteCache(Renderer& renderer, int64_t pixel_budget = 0);
  ~SpriteCache();

  // The texture to draw the sprite with at w×h output pixels. The placeholder when the
  // image cannot be rasterised (or, in a deferring frame, is on its way); null when
  // streaming and nothing of the sprite is in yet.
  const Texture* Get(const Sprite& sprite, int w, int h, bool grey = false,
                     TextureKind kind = TextureKind::UI_SPRITE);
  // The magenta/black checker drawn for missing sprites.
  const Texture& Placeholder();
  void Clear();

  // Between frames: uploads finished rasters, then evicts over the budget; the bars take the
  // background the last frame drew.
  void BeginFrame();
  BarsBackdrop& bars() { return bars_; }
  // Misses no longer wait (see above).
  void SetStreaming(bool on) { streaming_ = on; }
  // Prewarmed uploads between two frames also stop once this long has gone (at least one
  // comes in); 0: no time limit. The clock gives milliseconds (null: the steady clock).
  void SetUploadTimeBudget(double ms, std::function<double()> clock = nullptr);
  bool streaming() const { return streaming_; }
  void SetDiskCache(std::shared_ptr<RasterDiskCache> disk) { disk_ = std::move(disk); }
  const RasterDiskCache* diskCache() const { return disk_.get(); }
  // Tests: count or fake the rasteriser.
  void SetRasteriser(Rasteriser r) { rasterise_ = std::move(r); }
  static SDL_Surface* DefaultRasterise(const Sprite& sprite, int w, int h);

  // Starts the raster each item would be drawn with, unless one is there or under way
  // (nothing for a renderer that does not draw).
  void Prewarm(const std::vector<PrewarmItem>& items);
  void Prewarm(const Sprite& sprite, int w, int h, bool grey, TextureKind kind = TextureKind::UI_SPRITE);
  // For what may show much later: makes sure the disk cache has the raster (rasterising it on
  // a worker when it has not), without uploading or holding it; with no disk cache, Prewarm.
  void PrewarmLater(const Sprite& sprite, int w, int h, bool grey, TextureKind kind = TextureKind::UI_SPRITE);
  // For a world sprite drawn anywhere from w0×h0 to w1×h1 (a zoom range): every size class
  // such a draw takes, as PrewarmLater.
  void PrewarmWorldRange(const Sprite& sprite, int w0, int h0, int w1, int h1, bool grey);
  // Starts exactly the raster of that long side (a Held entry of an earlier run: kept while
  // the budget allows, not as a prewarm).
  void PrewarmSide(const Sprite& sprite, int side, bool grey);
  // Reading a miss from the disk on the main thread stops for the frame once this long has
  // gone (the clock of SetUploadTimeBudget); 0: no limit.
  static constexpr double kDiskReadMs = 6.0;
  // While deferring, a miss starts its raster in the background and Get returns the
  // placeholder. EndDeferring gives how many misses were deferred since BeginDeferring.
  void BeginDeferring();
  int EndDeferring();
  // Waits for every raster under way (the calling thread helps) and uploads the results.
  void FinishPending();
  // Waits for every raster under way to be made, leaving the uploads to the frames.
  void WaitForRasters();
  // The same for only the rasters a deferring frame is waiting for (prewarms go on).
  void FinishDeferred();
  int pendingCount() const { return pending_count_; }
  // Rasters under way that are made and wait for a frame to take them in.
  int readyCount() const;

  // From now on rasters count as late (made after start-up), until the next call.
  void MarkStartup();
  // Rasters started since MarkStartup that the rasteriser made (disk hits excluded).
  int lateRasterCount() const { return late_->count.load(); }
  // What the rasteriser made so far (disk hits excluded), and the disk hits.
  int rasterCount() const { return raster_count_->load(); }
  int diskHits() const { return disk_hits_->load(); }
  // Bytes of pixels made by any cache's jobs and not yet uploaded or dropped.
  static int64_t MadeBytes();
  // Rasters held, their pixels and the current budget.
  int size() const;
  int64_t pixels() const { return pixels_; }
  // Bytes of the rasters held for sprites of the kind (world or UI), as their last use says.
  int64_t TextureBytes(TextureKind kind) const;
  int64_t budget() const { return budget_; }
  long long frame() const { return frame_; }

  // The ladder: smallest class side at least px.
  static int ClassSide(int px);
  // Raster size of the sprite for a long side (aspect kept).
  static void SizeFor(const Sprite& sprite, int side, int* w, int* h);

  // The output changed size: sizes are taken from the new one at once, what was prewarmed for
  // the old one no longer widens the budget (it goes first when over it), and HeldRasters
  // lists only what is drawn or prewarmed from now on.
  void RestartWorkingSet();

  // Every raster drawn or prewarmed since the output took its size (or since the start):
  // what a later run at that size needs.
  struct Held {
    std::string path;
    int side;  // the raster's long side (0: a PNG at its own size)
    int w, h;
    bool grey;
  };
  std::vector<Held> HeldRasters() const;

 private:
  struct Raster {
    int side;
    std::shared_ptr<Texture> texture;
    long long last_drawn;  // or came in, or a prewarm relied on it
    long long counted = 0;  // frame whose working set has it
    int prewarm_epoch = 0;  // working set whose prewarmed pixels count it
    bool shown = false;     // drawn since it came in
  };
  struct Result;
  using Future = std::future<std::shared_ptr<Result>>;
  struct Pending {
    int side;
    int64_t pixels;
    Future future;
    int prewarm_epoch;    // 0: not a prewarm
    bool wanted = false;  // a deferring frame drew its placeholder
    std::shared_ptr<RasterJob> job;
    bool hold = true;  // false: a PrewarmLater, dropped once it is on the disk
  };
  struct Set {
    std::string path;
    uint64_t hash = 0;  // of the document, for the disk cache
    TextureKind kind = TextureKind::UI_SPRITE;  // as the last draw or prewarm gave it
    std::vector<Raster> rasters;
    std::vector<Pending> pending;
    std::vector<int> on_disk;  // sides sent to the disk cache by PrewarmLater, or evicted
    bool failed = false;
  };

  static uint64_t SetKey(const Sprite& s, bool grey) { return s.id() * 2 + (grey ? 1 : 0); }
  // The long side a draw at w×h needs, and (in *cap) the largest allowed: the output's size.
  int NeedSide(const Sprite& sprite, int w, int h, int* cap);
  static bool Better(int side, int need, int best);
  // A large world draw takes the raster of its own class (WantSide) whenever that is held,
  // under way or on the disk, and what Better finds only meanwhile or else: minified from a
  // class far above its size, every pixel it fills reads more texels.
  static int WantSide(int need, int cap);
  static bool OwnClass(const Set& set, int need);
  Raster* Exact(Set& set, int need, int cap);
  Pending* PendingExact(Set& set, int need, int cap);
  static bool ExactOnDisk(const Set& set, int need, int cap);
  // exact: the class of the need (WantSide), not whatever the draw would take now.
  void PrewarmFor(const Sprite& sprite, bool grey, TextureKind kind, int need, int cap, bool exact = false);
  void PrewarmLaterFor(const Sprite& sprite, bool grey, TextureKind kind, int need, int cap, bool exact = false);
  Raster* Usable(Set& set, int need);
  static int UsableOnDisk(const Set& set, int need);
  Raster* Nearest(Set& set, int need);
  Pending* PendingUsable(Set& set, int need);
  // prewarm_epoch: the working set a prewarm is for; 0 for a draw's own raster.
  void Start(Set& set, const Sprite& sprite, int side, bool grey, bool urgent, int prewarm_epoch, bool hold = true);
  // A miss with nothing to draw that the disk cache has: read and uploaded now.
  bool ReadNow(Set& set, const Sprite& sprite, bool grey, Pending& p);
  bool Kept(const Raster& r) const;
  void LimitHeldPixels();
  void Await(Pending& p);
  void Abandon(Pending& p);
  // Uploads a finished raster into the set; false when it failed.
  bool Finish(Set& set, Pending& p);
  void Evict();
  const Texture* Drawn(Raster& r);

  Renderer& renderer_;
  BarsBackdrop bars_;
  int64_t fixed_budget_;
  int64_t held_limit_ = 0;
  double upload_ms_ = 0;
  std::function<double()> upload_clock_;
  int64_t budget_ = 0;
  int64_t pixels_ = 0;
  int64_t drawn_pixels_ = 0;       // this frame's distinct rasters
  int64_t last_drawn_pixels_ = 0;  // the last frame's
  int64_t kept_pixels_ = 0;  // of rasters Kept, as of the last eviction
  double disk_read_since_ = -1;  // the clock when this frame's first read from the disk began
  bool disk_read_left_ = true;
  int working_set_ = 1;
  long long working_set_since_ = 0;  // frame the output took its size
  long long frame_ = 1;
  int out_w_ = 0, out_h_ = 0;
  std::unordered_map<uint64_t, Set> sets_;
  int pending_count_ = 0;
  std::shared_ptr<Texture> placeholder_;
  std::shared_ptr<Texture> stand_in_;  // for a renderer that does not draw
  std::shared_ptr<RasterDiskCache> disk_;
  Rasteriser rasterise_;
  // Shared with the jobs, which may finish after the cache is gone.
  std::shared_ptr<std::atomic<int>> raster_count_ = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::atomic<int>> disk_hits_ = std::make_shared<std::atomic<int>>(0);
  struct Late {
    std::atomic<int> epoch{0};  // 0: start-up not over
    std::atomic<int> count{0};
  };
  std::shared_ptr<Late> late_ = std::make_shared<Late>();
  bool streaming_ = false;
  bool deferring_ = false;
  int deferred_ = 0;
};

}  // namespace engine

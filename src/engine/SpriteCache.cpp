/*
 * Turns sprites into textures on demand and keeps them by sprite, size and greyness. Get looks in
 * entries_, then in pending_, and only then rasterises, either at once through Load or on the pool
 * through Start. Start leaves a future in pending_, which Upload later redeems for a texture on
 * the calling thread. Insert and Evict keep entries_, lru_ and pixels_ in step. The cache's own
 * members have no lock, so its methods belong on one thread; the mutex guards only the pool's job
 * queue.
 */
#include "engine/SpriteCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/Log.h"

namespace engine {
namespace {

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

// Luma in place; alpha kept.
void Desaturate(SDL_Surface* s) {
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    // Rows are pitch bytes apart, which may be more than the pixels need. Reading whole Uint32
    // pixels relies on the ARGB8888 conversion in Rasterise.
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      Uint8 r, g, b, a;
      SDL_GetRGBA(row[x], s->format, &r, &g, &b, &a);
      // The weights add up to 256, so the shift by 8 keeps white at 255; pure red gives 255 * 77
      // >> 8 = 76.
      const Uint8 l = static_cast<Uint8>((r * 77 + g * 150 + b * 29) >> 8);
      row[x] = SDL_MapRGBA(s->format, l, l, l, a);
    }
  }
  SDL_UnlockSurface(s);
}

// Safe on any thread: reads only what it is given.
SurfacePtr Rasterise(Sprite::Kind kind, const std::string* svg, const std::filesystem::path& file, int w, int h) {
  // The memory stream does not copy the text, so svg must stay alive until the stream is closed.
  SDL_RWops* rw = svg ? SDL_RWFromConstMem(svg->data(), static_cast<int>(svg->size()))
                      : SDL_RWFromFile(file.string().c_str(), "rb");
  if (rw == nullptr) return nullptr;
  // Only an SVG uses w and h; other images decode at their own size. Neither call closes rw, hence
  // the close below.
  SDL_Surface* s = kind == Sprite::Kind::SVG ? IMG_LoadSizedSVG_RW(rw, w, h) : IMG_Load_RW(rw, 0);
  SDL_RWclose(rw);
  if (s == nullptr) return nullptr;
  // One pixel format for the greying pass and for upload.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  return SurfacePtr(argb);
}

// A few worker threads shared by every cache; jobs own all they read.
class RasterPool {
 public:
  RasterPool() {
    // Leaves one core to the calling thread: 8 cores give 4 workers and 2 give 1. An unknown count
    // is reported as 0 and also gives 1.
    const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
    const unsigned n = std::clamp(hw - 1, 1u, 4u);
    for (unsigned i = 0; i < n; ++i) threads_.emplace_back([this] { Work(); });
  }
  // Jobs still queued are run before the workers leave, so each promise gets its value.
  ~RasterPool() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    cv_.notify_all();
    for (auto& t : threads_) t.join();
  }
  void Submit(std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    cv_.notify_one();
  }
  // Runs one queued job on the calling thread; false when the queue is empty.
  bool RunOne() {
    std::function<void()> job;
    {
      std::lock_guard lock(mutex_);
      if (jobs_.empty()) return false;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Runs outside the lock, so other threads can queue and take jobs meanwhile.
    job();
    return true;
  }

 private:
  void Work() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        // An empty queue after the wait means stop_ is set.
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
    }
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  bool stop_ = false;
};

// The threads start on first use, so a program that never rasterises in the background has none.
RasterPool& Pool() {
  static RasterPool pool;
  return pool;
}

}  // namespace

struct SpriteCache::Raster {
  SurfacePtr surface;
  std::string error;  // set when surface is null
};

SpriteCache::SpriteCache(Renderer& renderer, int64_t pixel_budget)
    : renderer_(renderer), pixel_budget_(pixel_budget) {}

SpriteCache::~SpriteCache() {
  // Jobs own what they read; waiting only keeps the pool from working for nobody.
  for (auto& [key, raster] : pending_) raster.wait();
}

// For a 200x100 SVG drawn at 100x80, the width must be max(100, 80 * 200 / 100) = 160 to stay
// sharp in height, giving 160x80. Drawn at 100x50 it needs 100, rounded up to 104, giving 104x52.
// Any other kind keeps 0x0, so all drawn sizes share one entry.
SpriteCache::Key SpriteCache::KeyFor(const Sprite& sprite, int w, int h, bool grey) const {
  Key key{sprite.id(), 0, 0, grey};
  if (sprite.kind() == Sprite::Kind::SVG) {
    // The rasteriser keeps the document's aspect: size the long side so that a stretched
    // draw is still sharp along its longer axis.
    const Vec2 n = sprite.size();
    if (n.x >= n.y) {
      key.w = RoundUp(static_cast<int>(std::ceil(std::max(float(w), h * n.x / n.y))));
      // A very flat document could otherwise round to a height of 0.
      key.h = std::max(1, static_cast<int>(std::lround(key.w * n.y / n.x)));
    } else {
      key.h = RoundUp(static_cast<int>(std::ceil(std::max(float(h), w * n.y / n.x))));
      key.w = std::max(1, static_cast<int>(std::lround(key.h * n.x / n.y)));
    }
  }
  return key;
}

// The reference holds until the entry is evicted or cleared, which a later Get can cause, so it
// should not be kept across calls.
const Texture& SpriteCache::Get(const Sprite& sprite, int w, int h, bool grey) {
  const Key key = KeyFor(sprite, w, h, grey);
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    // Splicing moves the list node itself, so the iterator stored in the entry stays valid.
    if (it->second.lru != lru_.begin()) lru_.splice(lru_.begin(), lru_, it->second.lru);
    return *it->second.texture;
  }
  if (auto p = pending_.find(key); p != pending_.end()) {
    if (deferring_) {
      // Counts calls, not images: a sprite drawn twice while pending adds 2.
      ++deferred_;
      return Placeholder();
    }
    auto tex = Upload(p->second);
    pending_.erase(p);
    // A failed raster leaves no entry behind, so the next Get tries again.
    return tex ? Insert(key, std::move(tex)) : Placeholder();
  }
  if (deferring_ && renderer_.Draws()) {
    Start(sprite, key);
    ++deferred_;
    return Placeholder();
  }
  auto tex = Load(sprite, key.w, key.h, grey);
  if (!tex) return Placeholder();
  return Insert(key, std::move(tex));
}

// The key must not be in entries_ yet: emplace would then keep the old entry while lru_ and
// pixels_ still grew. The list node comes first because the entry stores its iterator.
const Texture& SpriteCache::Insert(const Key& key, std::shared_ptr<Texture> tex) {
  lru_.push_front(key);
  entries_.emplace(key, Entry{tex, lru_.begin()});
  pixels_ += int64_t(tex->width()) * tex->height();
  Evict();
  return *tex;
}

// Callers make sure the key is neither cached nor pending. The job captures copies, so the sprite
// may go away before a worker gets to it.
void SpriteCache::Start(const Sprite& sprite, const Key& key) {
  ++raster_count_;
  // std::function needs a copyable callable and a promise can only be moved, so it is shared by
  // pointer.
  auto promise = std::make_shared<std::promise<std::shared_ptr<Raster>>>();
  pending_.emplace(key, promise->get_future());
  Pool().Submit([promise, kind = sprite.kind(), svg = sprite.svgText(), file = sprite.file(), path = sprite.path(),
                 w = key.w, h = key.h, grey = key.grey] {
    auto r = std::make_shared<Raster>();
    r->surface = Rasterise(kind, svg.get(), file, w, h);
    // SDL keeps its error text per thread, so the message must be put together here for Upload to
    // log later.
    if (!r->surface)
      r->error = "cannot rasterise sprite " + path + " (" + file.string() + "): " + IMG_GetError();
    else if (grey)
      Desaturate(r->surface.get());
    promise->set_value(std::move(r));
  });
}

// RunOne may well run another image's job. Once the queue is empty a worker already has this one,
// so the wait ends. Taking the result uses up the future, so the caller must erase its pending_
// entry.
std::shared_ptr<Texture> SpriteCache::Upload(RasterFuture& raster) {
  using namespace std::chrono_literals;
  // Help with the queue rather than sit idle while this image waits for a worker.
  while (raster.wait_for(0s) != std::future_status::ready)
    if (!Pool().RunOne()) raster.wait();
  std::shared_ptr<Raster> r = raster.get();
  if (!r->surface) {
    Log::Error(std::string_view(r->error));
    return nullptr;
  }
  return renderer_.CreateTexture(r->surface.get());
}

void SpriteCache::Prewarm(const std::vector<PrewarmItem>& items) {
  if (!renderer_.Draws()) return;
  for (const PrewarmItem& item : items) {
    if (!item.sprite) continue;
    const Key key = KeyFor(*item.sprite, item.w, item.h, item.grey);
    // Skips images repeated within items too, since Start has put the first one into pending_.
    if (entries_.contains(key) || pending_.contains(key)) continue;
    Start(*item.sprite, key);
  }
}

void SpriteCache::BeginDeferring() {
  deferring_ = true;
  deferred_ = 0;
}

// The rasters already started carry on and stay in pending_.
int SpriteCache::EndDeferring() {
  deferring_ = false;
  return deferred_;
}

void SpriteCache::FinishPending() {
  while (!pending_.empty()) {
    auto p = pending_.begin();
    // A copy, because erasing the pending_ entry destroys the original before Insert needs it.
    const Key key = p->first;
    auto tex = Upload(p->second);
    pending_.erase(p);
    if (tex && !entries_.contains(key)) Insert(key, std::move(tex));
  }
}

std::shared_ptr<Texture> SpriteCache::Load(const Sprite& sprite, int w, int h, bool grey) {
  // Nothing is drawn: a 1x1 stand-in, no decoding.
  if (!renderer_.Draws()) {
    // Goes through the cache like a real texture but does not count in raster_count_.
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888));
    return renderer_.CreateTexture(s.get());
  }
  ++raster_count_;
  SurfacePtr s = Rasterise(sprite.kind(), sprite.svgText().get(), sprite.file(), w, h);
  if (!s) {
    Log::Error("cannot rasterise sprite {} ({}): {}", sprite.path(), sprite.file().string(), IMG_GetError());
    return nullptr;
  }
  if (grey) Desaturate(s.get());
  return renderer_.CreateTexture(s.get());
}

void SpriteCache::Evict() {
  // The default budget is 64 MiB at 4 bytes a pixel, or 16,777,216 pixels: four 2048x2048 textures
  // just fit and a fifth evicts the oldest. The newest entry always stays, even when it alone
  // exceeds the budget, because Insert returns a reference to it.
  while (pixels_ > pixel_budget_ && lru_.size() > 1) {
    const Key k = lru_.back();
    lru_.pop_back();
    auto it = entries_.find(k);
    // Takes off exactly what Insert added, while the entry still holds the texture.
    pixels_ -= int64_t(it->second.texture->width()) * it->second.texture->height();
    entries_.erase(it);
  }
}

// Made once, 4 cells of 8 px a side (32x32), and kept outside entries_, so it neither counts
// towards the budget nor goes with Clear.
const Texture& SpriteCache::Placeholder() {
  if (!placeholder_) {
    constexpr int kCells = 4, kCell = 8;
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, kCells * kCell, kCells * kCell, 32, SDL_PIXELFORMAT_ARGB8888));
    const Uint32 magenta = SDL_MapRGBA(s->format, 255, 0, 255, 255), black = SDL_MapRGBA(s->format, 0, 0, 0, 255);
    for (int cy = 0; cy < kCells; ++cy)
      for (int cx = 0; cx < kCells; ++cx) {
        const SDL_Rect r{cx * kCell, cy * kCell, kCell, kCell};
        SDL_FillRect(s.get(), &r, (cx + cy) % 2 ? black : magenta);
      }
    placeholder_ = renderer_.CreateTexture(s.get());
  }
  return *placeholder_;
}

// Finished rasters that were never uploaded are dropped here, and later Gets start over.
void SpriteCache::Clear() {
  for (auto& [key, raster] : pending_) raster.wait();
  pending_.clear();
  entries_.clear();
  lru_.clear();
  pixels_ = 0;
}

}  // namespace engine

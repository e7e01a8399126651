#include "engine/render/SpriteCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "engine/FrameProfile.h"
#include "engine/Log.h"
#include "engine/Threads.h"
#include "engine/render/RasterDiskCache.h"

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
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      Uint8 r, g, b, a;
      SDL_GetRGBA(row[x], s->format, &r, &g, &b, &a);
      const Uint8 l = static_cast<Uint8>((r * 77 + g * 150 + b * 29) >> 8);
      row[x] = SDL_MapRGBA(s->format, l, l, l, a);
    }
  }
  SDL_UnlockSurface(s);
}

}  // namespace

// A raster job: run by a worker, or claimed by the thread that needs it (which runs it itself,
// or, when the job's owner is gone, cancels it). Whoever claims it first does.
struct RasterJob {
  std::function<void()> run;
  std::function<void()> cancel;
  int64_t bytes = 0;  // of the pixels it makes, held until they are uploaded or dropped
  std::atomic<bool> taken{false};
  bool Claim() { return !taken.exchange(true); }
};

namespace {

// A few worker threads shared by every cache; jobs own all they read.
//
// The pixels a job makes stay on the CPU until the main thread uploads them, a few screens a
// frame: workers reading a whole warm start's list from disk would otherwise hold every raster
// twice (once as pixels, once as a texture) at the peak. So a worker takes a job only while the
// pixels made and not yet uploaded stay under a limit (one job always goes); the main thread,
// which uploads them, runs a job it waits for itself and is never held back.
class RasterPool {
  static constexpr int kWorkerNice = 5;

 public:
  RasterPool() {
    const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
    const unsigned n = engine::kThreads ? std::clamp(hw - 1, 1u, 4u) : 0u;
    for (unsigned i = 0; i < n; ++i) threads_.emplace_back([this] { Work(); });
  }
  ~RasterPool() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    cv_.notify_all();
    for (auto& t : threads_) t.join();
  }
  // An urgent job (a frame is drawing it) goes before the prewarms queued.
  void Submit(std::shared_ptr<RasterJob> job, bool urgent) {
    // With no workers (a build without threads) the job runs now.
    if (threads_.empty()) {
      RunHere(*job);
      return;
    }
    {
      std::lock_guard lock(mutex_);
      if (urgent) jobs_.push_front(std::move(job));
      else jobs_.push_back(std::move(job));
    }
    cv_.notify_one();
  }
  // Runs the job on the calling thread unless a worker has it; its pixels count all the same.
  bool RunHere(RasterJob& job) {
    if (!job.Claim()) return false;
    {
      std::lock_guard lock(mutex_);
      held_ += job.bytes;
    }
    job.run();
    return true;
  }
  // Pixels made by a job are gone (uploaded, or dropped).
  void Release(int64_t bytes) {
    {
      std::lock_guard lock(mutex_);
      held_ -= bytes;
    }
    cv_.notify_all();
  }
  void SetHeldLimit(int64_t bytes) {
    {
      std::lock_guard lock(mutex_);
      limit_ = bytes;
    }
    cv_.notify_all();
  }
  int64_t held() {
    std::lock_guard lock(mutex_);
    return held_;
  }

 private:
  // Under mutex_: the next job a worker may take, dropping those claimed elsewhere.
  bool Takeable() {
    while (!jobs_.empty() && jobs_.front()->taken.load()) jobs_.pop_front();
    return !jobs_.empty() && (held_ <= 0 || held_ + jobs_.front()->bytes <= limit_);
  }
  void Work() {
#ifdef __linux__
    // Rasterising is background work: under contention the frame's own threads (and the
    // software GL's) come first, so a resize or a prewarm does not cost frames.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), kWorkerNice);
#endif
    for (;;) {
      std::shared_ptr<RasterJob> job;
      {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return stop_ || Takeable(); });
        if (stop_ && !Takeable()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
        if (!job->Claim()) continue;
        held_ += job->bytes;
      }
      job->run();
    }
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::shared_ptr<RasterJob>> jobs_;
  std::vector<std::thread> threads_;
  int64_t held_ = 0;
  int64_t limit_ = std::numeric_limits<int64_t>::max();
  bool stop_ = false;
};

RasterPool& Pool() {
  static RasterPool pool;
  return pool;
}

template <typename F>
bool IsReady(const F& f) {
  return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace

struct SpriteCache::Result {
  SurfacePtr surface;
  std::string error;    // set when surface is null
  bool stored = false;  // the disk cache has it (a probe did not read it)
  uint64_t hash = 0;  // what to read it back with
  int w = 0, h = 0;
  bool grey = false;
  int64_t held = 0;   // bytes the pool counts until these pixels are gone
  Result() = default;
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  ~Result() {
    surface.reset();
    if (held > 0) Pool().Release(held);
  }
};

// Until the raster is made: run here a job no worker has taken yet, else wait for the worker.
void SpriteCache::Await(Pending& p) {
  if (IsReady(p.future)) return;
  FrameProfile::Scope waiting(FrameProfile::RASTER_WAIT);
  if (!Pool().RunHere(*p.job)) p.future.wait();
}

// A job whose cache goes away: dropped when still queued, else waited for.
void SpriteCache::Abandon(Pending& p) {
  if (p.job->Claim()) p.job->cancel();
  p.future.wait();
}

SDL_Surface* SpriteCache::DefaultRasterise(const Sprite& sprite, int w, int h) {
  const std::string* svg = sprite.svgText().get();
  SDL_RWops* rw = svg ? SDL_RWFromConstMem(svg->data(), static_cast<int>(svg->size()))
                      : SDL_RWFromFile(sprite.file().string().c_str(), "rb");
  if (rw == nullptr) return nullptr;
  SDL_Surface* s = sprite.kind() == Sprite::Kind::SVG ? IMG_LoadSizedSVG_RW(rw, w, h) : IMG_Load_RW(rw, 0);
  SDL_RWclose(rw);
  if (s == nullptr) return nullptr;
  // One pixel format for the greying pass, the disk cache and upload.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  return argb;
}

SpriteCache::SpriteCache(Renderer& renderer, int64_t pixel_budget)
    : renderer_(renderer), fixed_budget_(pixel_budget), budget_(pixel_budget), rasterise_(DefaultRasterise) {
  out_w_ = renderer_.OutputWidth();
  out_h_ = renderer_.OutputHeight();
  if (budget_ <= 0) budget_ = std::max<int64_t>(int64_t(kBudgetScreens) * out_w_ * out_h_, 4 << 20);
  LimitHeldPixels();
}

void SpriteCache::LimitHeldPixels() {
  if (!renderer_.Draws()) return;
  const int64_t limit = std::max<int64_t>(int64_t(kMadeScreens) * out_w_ * out_h_ * 4, 8 << 20);
  if (limit == held_limit_) return;
  held_limit_ = limit;
  Pool().SetHeldLimit(limit);
}

int64_t SpriteCache::MadeBytes() { return Pool().held(); }

SpriteCache::~SpriteCache() {
  // Jobs own what they read; what no worker has begun is dropped.
  for (auto& [key, set] : sets_)
    for (auto& p : set.pending) Abandon(p);
}

int SpriteCache::ClassSide(int px) {
  // 8 · √2^k, rounded: 8, 11, 16, 23, 32, 45, 64, 91, 128, 181, 256, 362, 512, 724, 1024 …
  int k = 0;
  int side = 8;
  while (side < px && side < kMaxSide) side = static_cast<int>(std::lround(8.0 * std::pow(std::sqrt(2.0), ++k)));
  return std::min(side, kMaxSide);
}

void SpriteCache::SizeFor(const Sprite& sprite, int side, int* w, int* h) {
  const Vec2 n = sprite.size();
  if (sprite.kind() == Sprite::Kind::PNG) {
    *w = static_cast<int>(n.x);
    *h = static_cast<int>(n.y);
  } else if (n.x >= n.y) {
    *w = side;
    // Rounded up: the rasteriser fits the document inside w×h, so a short side rounded down
    // would narrow the long one.
    *h = std::max(1, static_cast<int>(std::ceil(side * n.y / n.x - 1e-3)));
  } else {
    *h = side;
    *w = std::max(1, static_cast<int>(std::ceil(side * n.x / n.y - 1e-3)));
  }
}

int SpriteCache::NeedSide(const Sprite& sprite, int w, int h, int* cap_side) {
  *cap_side = kMaxSide;
  if (sprite.kind() == Sprite::Kind::PNG) return 0;
  // The rasteriser keeps the document's aspect: size the long side so that a stretched draw
  // is still sharp along its longer axis.
  const Vec2 n = sprite.size();
  const bool wide = n.x >= n.y;
  const float a = wide ? n.y / n.x : n.x / n.y;  // short / long
  float need = wide ? std::max(float(w), h / a) : std::max(float(h), w / a);
  // Never above the output: the long side such that the raster fits inside it.
  if (out_w_ > 0 && out_h_ > 0) {
    const float cap = wide ? std::min(float(out_w_), out_h_ / a) : std::min(float(out_h_), out_w_ / a);
    need = std::min(need, cap);
    *cap_side = std::clamp(static_cast<int>(std::floor(cap)), 1, kMaxSide);
  }
  return std::clamp(static_cast<int>(std::ceil(need)), 1, *cap_side);
}

int SpriteCache::WantSide(int need, int cap) { return need == 0 ? 0 : std::min(ClassSide(need), cap); }

bool SpriteCache::OwnClass(const Set& set, int need) {
  return set.kind == TextureKind::WORLD_SPRITE && ClassSide(need) >= kOwnClassFrom;
}

SpriteCache::Raster* SpriteCache::Exact(Set& set, int need, int cap) {
  const int want = WantSide(need, cap);
  for (Raster& r : set.rasters)
    if (r.side >= need && r.side <= want) return &r;
  return nullptr;
}

SpriteCache::Pending* SpriteCache::PendingExact(Set& set, int need, int cap) {
  const int want = WantSide(need, cap);
  for (Pending& p : set.pending)
    if (p.side >= need && p.side <= want) return &p;
  return nullptr;
}

bool SpriteCache::ExactOnDisk(const Set& set, int need, int cap) {
  const int want = WantSide(need, cap);
  for (int side : set.on_disk)
    if (side >= need && side <= want) return true;
  return false;
}

// The smallest at least the need within kMaxDown, else the largest below it within kMaxUp.
bool SpriteCache::Better(int side, int need, int best) {
  if (side >= need) return (need < kTiny || side <= need * kMaxDown) && (best < 0 || best < need || side < best);
  return side * kMaxUp >= need && (best < 0 || (best < need && side > best));
}

SpriteCache::Raster* SpriteCache::Usable(Set& set, int need) {
  Raster* best = nullptr;
  for (Raster& r : set.rasters)
    if (Better(r.side, need, best ? best->side : -1)) best = &r;
  return best;
}

int SpriteCache::UsableOnDisk(const Set& set, int need) {
  int best = -1;
  for (int side : set.on_disk)
    if (Better(side, need, best)) best = side;
  return best;
}

SpriteCache::Raster* SpriteCache::Nearest(Set& set, int need) {
  Raster* best = nullptr;
  float best_d = 0;
  for (Raster& r : set.rasters) {
    const float d = std::abs(std::log(float(r.side) / float(need)));
    if (!best || d < best_d) best = &r, best_d = d;
  }
  return best;
}

SpriteCache::Pending* SpriteCache::PendingUsable(Set& set, int need) {
  for (Pending& p : set.pending) {
    if (p.side >= need ? (need < kTiny || p.side <= need * kMaxDown) : p.side * kMaxUp >= need) return &p;
  }
  return nullptr;
}

const Texture* SpriteCache::Drawn(Raster& r) {
  r.last_drawn = frame_;
  r.shown = true;
  if (r.counted != frame_) {
    r.counted = frame_;
    drawn_pixels_ += int64_t(r.texture->width()) * r.texture->height();
  }
  return r.texture.get();
}

const Texture* SpriteCache::Get(const Sprite& sprite, int w, int h, bool grey, TextureKind kind) {
  if (!renderer_.Draws()) {
    // Nothing is drawn: a 1x1 stand-in, no decoding.
    if (!stand_in_) {
      SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888));
      stand_in_ = renderer_.Upload(s.get(), TextureKind::OTHER);
    }
    return stand_in_.get();
  }
  bars_.Offer(sprite);
  Set& set = sets_[SetKey(sprite, grey)];
  if (set.path.empty()) set.path = sprite.path(), set.hash = sprite.contentHash();
  set.kind = kind;
  if (set.failed) return &Placeholder();
  int cap = 0;
  const int need = NeedSide(sprite, w, h, &cap);
  Pending* p = nullptr;
  if (OwnClass(set, need)) {
    if (Raster* r = Exact(set, need, cap)) return Drawn(*r);
    p = PendingExact(set, need, cap);
    if (!p && ExactOnDisk(set, need, cap)) {
      Start(set, sprite, WantSide(need, cap), grey, true, 0);
      p = &set.pending.back();
    }
    if (p) {
      p->hold = true;
      // What is there within the bound is drawn until it comes in.
      if (!IsReady(p->future) && (streaming_ || deferring_))
        if (Raster* r = Usable(set, need)) return Drawn(*r);
    }
  }
  if (!p) {
    if (Raster* r = Usable(set, need)) return Drawn(*r);
    p = PendingUsable(set, need);
    if (p) p->hold = true;  // a prewarm for later that a draw now wants
  }
  // A finished raster that would do: take it now.
  if (p && IsReady(p->future)) {
    const int side = p->side;
    if (Finish(set, *p)) {
      for (Raster& r : set.rasters)
        if (r.side == side) return Drawn(r);
    }
    if (set.failed) return &Placeholder();
    p = nullptr;  // its disk entry went away: made afresh
  }
  if (!p) {
    // What the disk holds of it goes before a new size class.
    const int stored = need == 0 ? -1 : UsableOnDisk(set, need);
    Start(set, sprite, stored >= 0 ? stored : need == 0 ? 0 : std::min(ClassSide(need), cap), grey, true, 0);
    p = &set.pending.back();
  }
  if (deferring_) {
    ++deferred_;
    p->wanted = true;
    return &Placeholder();
  }
  if (streaming_) {
    // The old raster, scaled, until the new one is in (never the checker on screen).
    if (Raster* r = Nearest(set, need)) return Drawn(*r);
    const int side = p->side;
    if (!ReadNow(set, sprite, grey, *p)) return nullptr;
    for (Raster& r : set.rasters)
      if (r.side == side) return Drawn(r);
    return nullptr;
  }
  const int side = p->side;
  if (!Finish(set, *p)) return &Placeholder();
  for (Raster& r : set.rasters)
    if (r.side == side) return Drawn(r);
  return &Placeholder();
}

bool SpriteCache::ReadNow(Set& set, const Sprite& sprite, bool grey, Pending& p) {
  if (!disk_ || sprite.kind() != Sprite::Kind::SVG || !disk_read_left_) return false;
  const bool timed = upload_ms_ > 0;
  if (timed && disk_read_since_ < 0) disk_read_since_ = upload_clock_();
  int w = 0, h = 0;
  SizeFor(sprite, p.side, &w, &h);
  if (!disk_->Has(sprite.contentHash(), w, h, grey)) return false;
  const bool ok = Finish(set, p);
  if (timed && upload_clock_() - disk_read_since_ >= kDiskReadMs) disk_read_left_ = false;
  return ok;
}

void SpriteCache::Start(Set& set, const Sprite& sprite, int side, bool grey, bool urgent, int prewarm_epoch,
                        bool hold) {
  int w = 0, h = 0;
  SizeFor(sprite, side, &w, &h);
  auto promise = std::make_shared<std::promise<std::shared_ptr<Result>>>();
  auto job = std::make_shared<RasterJob>();
  job->bytes = int64_t(w) * h * 4;
  set.pending.push_back({side, int64_t(w) * h, promise->get_future(), prewarm_epoch, false, job, hold});
  ++pending_count_;
  std::shared_ptr<RasterDiskCache> disk = sprite.kind() == Sprite::Kind::SVG ? disk_ : nullptr;
  job->cancel = [promise] { promise->set_value(std::make_shared<Result>()); };
  job->run = [promise, copy = sprite, w, h, grey, disk, fn = rasterise_, count = raster_count_, hits = disk_hits_,
              late = late_, epoch = late_->epoch.load(), bytes = job->bytes, probe = !hold] {
    auto r = std::make_shared<Result>();
    r->held = bytes;
    r->hash = copy.contentHash(), r->w = w, r->h = h, r->grey = grey;
    if (probe && disk->Has(copy.contentHash(), w, h, grey)) {
      // Already there: nothing to read unless a draw comes to want it.
      r->stored = true;
      r->held = 0;
      Pool().Release(bytes);
      promise->set_value(std::move(r));
      return;
    }
    if (disk && !probe) r->surface.reset(disk->Load(copy.contentHash(), w, h, grey));
    if (r->surface) {
      ++*hits;
    } else {
      ++*count;
      if (epoch != 0 && epoch == late->epoch.load()) ++late->count;
      r->surface.reset(fn(copy, w, h));
      if (!r->surface) {
        const char* why = IMG_GetError();
        r->error = "cannot rasterise sprite " + copy.path() + " (" + copy.file().string() + "): " + (why ? why : "");
      } else {
        if (grey) Desaturate(r->surface.get());
        if (disk) r->stored = disk->Store(copy.contentHash(), grey, r->surface.get());
      }
    }
    promise->set_value(std::move(r));
  };
  Pool().Submit(std::move(job), urgent);
}

bool SpriteCache::Finish(Set& set, Pending& p) {
  Await(p);
  std::shared_ptr<Result> r = p.future.get();
  const int side = p.side;
  const int epoch = p.prewarm_epoch;
  const bool hold = p.hold;
  set.pending.erase(set.pending.begin() + (&p - set.pending.data()));
  --pending_count_;
  if (r->stored && side > 0 && std::find(set.on_disk.begin(), set.on_disk.end(), side) == set.on_disk.end())
    set.on_disk.push_back(side);
  // A prewarm for later is on the disk now; one the disk would not take is held instead.
  if (!hold && r->error.empty() && (r->stored || !r->surface)) return false;
  if (!r->surface && r->stored) {
    // A probe's raster a draw came to want: read from the disk here.
    FrameProfile::Scope reading(FrameProfile::DISK_READ, set.path);
    if (disk_) r->surface.reset(disk_->Load(r->hash, r->w, r->h, r->grey));
    if (!r->surface) return false;
    ++*disk_hits_;
  }
  // A broken image is reported once and drawn as the placeholder from then on.
  if (!r->surface && r->error.empty()) return false;  // dropped with its cache
  if (!r->surface) {
    Log::Error(std::string_view(r->error));
    set.failed = true;
    return false;
  }
  std::shared_ptr<Texture> tex;
  {
    FrameProfile::Scope upload(FrameProfile::UPLOAD, set.path);
    tex = renderer_.Upload(r->surface.get(), set.kind);
  }
  if (!tex) {
    set.failed = true;
    return false;
  }
  pixels_ += int64_t(tex->width()) * tex->height();
  // New rasters count as drawn now, so a prewarmed one outlives the next eviction.
  set.rasters.push_back({side, std::move(tex), frame_, 0, epoch});
  return true;
}

void SpriteCache::Prewarm(const std::vector<PrewarmItem>& items) {
  for (const PrewarmItem& item : items)
    if (item.sprite) Prewarm(*item.sprite, item.w, item.h, item.grey);
}

void SpriteCache::Prewarm(const Sprite& sprite, int w, int h, bool grey, TextureKind kind) {
  if (!renderer_.Draws()) return;
  int cap = 0;
  const int need = NeedSide(sprite, w, h, &cap);
  PrewarmFor(sprite, grey, kind, need, cap);
}

void SpriteCache::PrewarmFor(const Sprite& sprite, bool grey, TextureKind kind, int need, int cap, bool exact) {
  Set& set = sets_[SetKey(sprite, grey)];
  if (set.path.empty()) set.path = sprite.path(), set.hash = sprite.contentHash();
  set.kind = kind;
  if (set.failed) return;
  // The raster the draw will take: its own class when that is at hand (see Get).
  const bool own = exact || (OwnClass(set, need) && (Exact(set, need, cap) || PendingExact(set, need, cap) ||
                                                     ExactOnDisk(set, need, cap)));
  if (Pending* p = own ? PendingExact(set, need, cap) : PendingUsable(set, need)) {
    p->hold = true;
    if (p->prewarm_epoch == 0) p->prewarm_epoch = working_set_;
    return;
  }
  if (Raster* r = own ? Exact(set, need, cap) : Usable(set, need)) {
    // Kept for this working set: listed for the next start and not evicted before it shows.
    r->last_drawn = std::max(r->last_drawn, frame_);
    r->prewarm_epoch = working_set_;
    r->shown = false;
    return;
  }
  if (own) return Start(set, sprite, WantSide(need, cap), grey, false, working_set_);
  const int stored = need == 0 ? -1 : UsableOnDisk(set, need);
  Start(set, sprite, stored >= 0 ? stored : need == 0 ? 0 : std::min(ClassSide(need), cap), grey, false, working_set_);
}

void SpriteCache::PrewarmLater(const Sprite& sprite, int w, int h, bool grey, TextureKind kind) {
  if (!renderer_.Draws()) return;
  if (!disk_ || sprite.kind() != Sprite::Kind::SVG) return Prewarm(sprite, w, h, grey, kind);
  int cap = 0;
  const int need = NeedSide(sprite, w, h, &cap);
  PrewarmLaterFor(sprite, grey, kind, need, cap);
}

void SpriteCache::PrewarmLaterFor(const Sprite& sprite, bool grey, TextureKind kind, int need, int cap, bool exact) {
  Set& set = sets_[SetKey(sprite, grey)];
  if (set.path.empty()) set.path = sprite.path(), set.hash = sprite.contentHash();
  set.kind = kind;
  if (set.failed) return;
  if (exact || OwnClass(set, need)) {
    if (Exact(set, need, cap) || PendingExact(set, need, cap) || ExactOnDisk(set, need, cap)) return;
  } else if (Usable(set, need) || PendingUsable(set, need) || UsableOnDisk(set, need) >= 0) {
    return;
  }
  // Made on a worker and written to the disk, never uploaded unless a draw wants it first.
  Start(set, sprite, WantSide(need, cap), grey, false, working_set_, false);
}

void SpriteCache::PrewarmWorldRange(const Sprite& sprite, int w0, int h0, int w1, int h1, bool grey) {
  if (!renderer_.Draws()) return;
  int cap = 0;
  const int lo = NeedSide(sprite, w0, h0, &cap), hi = NeedSide(sprite, w1, h1, &cap);
  // With no disk to keep them on, the classes are held.
  const bool later = disk_ && sprite.kind() == Sprite::Kind::SVG;
  // Exactly the class of that need.
  auto one = [&](int need) {
    if (later) PrewarmLaterFor(sprite, grey, TextureKind::WORLD_SPRITE, need, cap, true);
    else PrewarmFor(sprite, grey, TextureKind::WORLD_SPRITE, need, cap, true);
  };
  // Every class a large draw in the range takes, up to the largest draw's. With no disk they
  // would all be held at once (the browser), and a draw from a larger raster costs its
  // memory less than that; there the draws keep to the rasters below.
  if (later && ClassSide(hi) >= kOwnClassFrom)
    for (int need = ClassSide(lo) >= kOwnClassFrom ? lo : kOwnClassFrom;; need = WantSide(need, cap) + 1) {
      one(std::min(need, cap));
      if (WantSide(need, cap) >= WantSide(hi, cap)) break;
    }
  // And the rasters the bound has every draw of the range reuse (largest first, a step that
  // one before it serves adds none), whatever else there is: smaller draws, and draws a little
  // outside the range (a tweened scale), find what they always found.
  std::vector<int> reuse;
  for (int need = hi;; need = std::max(lo, need / 2)) {
    if (std::none_of(reuse.begin(), reuse.end(), [&](int side) { return Better(side, need, -1); }))
      reuse.push_back(WantSide(need, cap));
    if (need <= lo) break;
  }
  for (int side : reuse) one(side);
}

void SpriteCache::PrewarmSide(const Sprite& sprite, int side, bool grey) {
  if (!renderer_.Draws()) return;
  Set& set = sets_[SetKey(sprite, grey)];
  if (set.path.empty()) set.path = sprite.path(), set.hash = sprite.contentHash();
  if (sprite.kind() == Sprite::Kind::PNG) side = 0;
  if (set.failed || side < 0 || side > kMaxSide) return;
  for (const Raster& r : set.rasters)
    if (r.side == side) return;
  for (const Pending& p : set.pending)
    if (p.side == side) return;
  Start(set, sprite, side, grey, false, 0);
}

void SpriteCache::MarkStartup() {
  late_->count = 0;
  ++late_->epoch;
}

void SpriteCache::BeginDeferring() {
  deferring_ = true;
  deferred_ = 0;
}

int SpriteCache::EndDeferring() {
  deferring_ = false;
  return deferred_;
}

void SpriteCache::FinishPending() {
  for (auto& [key, set] : sets_)
    while (!set.pending.empty()) Finish(set, set.pending.front());
}

void SpriteCache::WaitForRasters() {
  for (auto& [key, set] : sets_)
    for (Pending& p : set.pending) Await(p);
}

void SpriteCache::RestartWorkingSet() {
  out_w_ = renderer_.OutputWidth();
  out_h_ = renderer_.OutputHeight();
  ++working_set_;
  working_set_since_ = frame_;
}

void SpriteCache::FinishDeferred() {
  for (auto& [key, set] : sets_)
    for (size_t i = 0; i < set.pending.size();)
      if (set.pending[i].wanted) Finish(set, set.pending[i]);
      else ++i;
}

void SpriteCache::SetUploadTimeBudget(double ms, std::function<double()> clock) {
  upload_ms_ = ms;
  upload_clock_ = clock ? std::move(clock) : [] { return FrameProfile::NowMs(); };
}

void SpriteCache::BeginFrame() {
  bars_.BetweenFrames(renderer_);
  // Uploads cost the main thread too: prewarmed rasters come in a few screens' worth a frame,
  // and in a window no longer than the time allowed, since a software GL can take a
  // millisecond a megabyte (a draw that needs one takes it at once in Get).
  const int64_t upload_budget = std::max<int64_t>(int64_t(kUploadScreens) * out_w_ * out_h_, 1 << 20);
  int64_t uploaded = 0;
  const double since = upload_ms_ > 0 ? upload_clock_() : 0;
  bool time_left = true;  // the first upload always goes
  for (auto& [key, set] : sets_)
    for (size_t i = 0; i < set.pending.size() && uploaded < upload_budget && time_left;)
      if (!set.pending[i].hold && IsReady(set.pending[i].future)) {
        Finish(set, set.pending[i]);  // on the disk now: nothing to upload
      // One raster larger than the whole allowance still comes in, alone.
      } else if ((uploaded == 0 || uploaded + set.pending[i].pixels <= upload_budget) &&
                 IsReady(set.pending[i].future)) {
        uploaded += set.pending[i].pixels;
        Finish(set, set.pending[i]);
        time_left = upload_ms_ <= 0 || upload_clock_() - since < upload_ms_;
      } else {
        ++i;
      }
  out_w_ = renderer_.OutputWidth();
  out_h_ = renderer_.OutputHeight();
  LimitHeldPixels();
  last_drawn_pixels_ = drawn_pixels_;
  drawn_pixels_ = 0;
  disk_read_since_ = -1;
  disk_read_left_ = true;
  kept_pixels_ = 0;
  for (const auto& [key, set] : sets_)
    for (const Raster& r : set.rasters)
      if (Kept(r)) kept_pixels_ += int64_t(r.texture->width()) * r.texture->height();
  if (fixed_budget_ <= 0)
    budget_ = std::max<int64_t>(
        {int64_t(kBudgetScreens) * out_w_ * out_h_, 4 << 20, 2 * last_drawn_pixels_, kept_pixels_ + last_drawn_pixels_});
  Evict();
  ++frame_;
}

void SpriteCache::Evict() {
  if (pixels_ <= budget_) return;
  FrameProfile::Scope timing(FrameProfile::EVICT);
  struct Victim {
    long long last_drawn;
    uint64_t set;
    int side;
  };
  std::vector<Victim> victims;
  for (auto& [key, set] : sets_)
    for (const Raster& r : set.rasters)
      if (r.last_drawn < frame_ && !Kept(r)) victims.push_back({r.last_drawn, key, r.side});
  std::sort(victims.begin(), victims.end(), [](const Victim& a, const Victim& b) { return a.last_drawn < b.last_drawn; });
  // Freeing a texture gives its pages back, which costs too: a large release (a scene's
  // prewarm let go at once) is spread over a few frames.
  const int64_t most = std::max<int64_t>(int64_t(kEvictScreens) * out_w_ * out_h_, 1 << 20);
  int64_t freed = 0;
  for (const Victim& v : victims) {
    if (pixels_ <= budget_ || freed >= most) break;
    auto& rasters = sets_[v.set].rasters;
    auto it = std::find_if(rasters.begin(), rasters.end(), [&](const Raster& r) { return r.side == v.side; });
    const int64_t px = int64_t(it->texture->width()) * it->texture->height();
    pixels_ -= px;
    freed += px;
    // The disk cache can bring it back: a later draw takes this size again, not a new one.
    auto& set = sets_[v.set];
    if (disk_ && it->side > 0 && std::find(set.on_disk.begin(), set.on_disk.end(), it->side) == set.on_disk.end() &&
        disk_->Has(set.hash, it->texture->width(), it->texture->height(), (v.set & 1) != 0))
      set.on_disk.push_back(it->side);
    rasters.erase(it);
  }
}

// Prewarmed for this working set and not shown yet: what a coming scene or panel will draw.
// With no disk cache to bring a raster back, whatever this working set prewarmed.
bool SpriteCache::Kept(const Raster& r) const {
  if (r.prewarm_epoch != working_set_) return false;
  return !disk_ || (!r.shown && frame_ - r.last_drawn <= kPrewarmKeptFrames);
}

int64_t SpriteCache::TextureBytes(TextureKind kind) const {
  int64_t bytes = 0;
  for (const auto& [key, set] : sets_)
    if (set.kind == kind)
      for (const Raster& r : set.rasters) bytes += int64_t(r.texture->width()) * r.texture->height() * 4;
  return bytes;
}

int SpriteCache::readyCount() const {
  int n = 0;
  for (const auto& [key, set] : sets_)
    for (const Pending& p : set.pending) n += IsReady(p.future);
  return n;
}

int SpriteCache::size() const {
  int n = 0;
  for (const auto& [key, set] : sets_) n += static_cast<int>(set.rasters.size());
  return n;
}

std::vector<SpriteCache::Held> SpriteCache::HeldRasters() const {
  std::vector<Held> out;
  for (const auto& [key, set] : sets_)
    for (const Raster& r : set.rasters)
      if (r.last_drawn >= working_set_since_)
        out.push_back({set.path, r.side, r.texture->width(), r.texture->height(), (key & 1) != 0});
  return out;
}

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
    placeholder_ = renderer_.Upload(s.get(), TextureKind::OTHER);
  }
  return *placeholder_;
}

void SpriteCache::Clear() {
  for (auto& [key, set] : sets_)
    for (auto& p : set.pending) Abandon(p);
  sets_.clear();
  pending_count_ = 0;
  pixels_ = 0;
}

}  // namespace engine

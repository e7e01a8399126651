#include "engine/SpriteCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/Log.h"

#include <algorithm>
#include <cmath>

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

SurfacePtr Rasterise(const Sprite& sprite, int w, int h) {
  SDL_RWops* rw = SDL_RWFromFile(sprite.file().string().c_str(), "rb");
  if (rw == nullptr) return nullptr;
  SDL_Surface* s = sprite.kind() == Sprite::Kind::SVG ? IMG_LoadSizedSVG_RW(rw, w, h) : IMG_Load_RW(rw, 0);
  SDL_RWclose(rw);
  if (s == nullptr) return nullptr;
  // One pixel format for the greying pass and for upload.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  return SurfacePtr(argb);
}

}  // namespace

SpriteCache::SpriteCache(Renderer& renderer, int64_t pixel_budget)
    : renderer_(renderer), pixel_budget_(pixel_budget) {}

SpriteCache::~SpriteCache() = default;

const Texture& SpriteCache::Get(const Sprite& sprite, int w, int h, bool grey) {
  Key key{sprite.id(), 0, 0, grey};
  if (sprite.kind() == Sprite::Kind::SVG) {
    // The rasteriser keeps the document's aspect: size the long side so that a stretched
    // draw is still sharp along its longer axis.
    const Vec2 n = sprite.size();
    if (n.x >= n.y) {
      key.w = RoundUp(static_cast<int>(std::ceil(std::max(float(w), h * n.x / n.y))));
      key.h = std::max(1, static_cast<int>(std::lround(key.w * n.y / n.x)));
    } else {
      key.h = RoundUp(static_cast<int>(std::ceil(std::max(float(h), w * n.y / n.x))));
      key.w = std::max(1, static_cast<int>(std::lround(key.h * n.x / n.y)));
    }
  }
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    if (it->second.lru != lru_.begin()) lru_.splice(lru_.begin(), lru_, it->second.lru);
    return *it->second.texture;
  }
  auto tex = Load(sprite, key.w, key.h, grey);
  if (!tex) return Placeholder();
  lru_.push_front(key);
  entries_.emplace(key, Entry{tex, lru_.begin()});
  pixels_ += int64_t(tex->width()) * tex->height();
  Evict();
  return *tex;
}

std::shared_ptr<Texture> SpriteCache::Load(const Sprite& sprite, int w, int h, bool grey) {
  // Nothing is drawn: a 1x1 stand-in, no decoding.
  if (!renderer_.Draws()) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888));
    return renderer_.CreateTexture(s.get());
  }
  ++raster_count_;
  SurfacePtr s = Rasterise(sprite, w, h);
  if (!s) {
    Log::Error("cannot rasterise sprite {} ({}): {}", sprite.path(), sprite.file().string(), IMG_GetError());
    return nullptr;
  }
  if (grey) Desaturate(s.get());
  return renderer_.CreateTexture(s.get());
}

void SpriteCache::Evict() {
  while (pixels_ > pixel_budget_ && lru_.size() > 1) {
    const Key k = lru_.back();
    lru_.pop_back();
    auto it = entries_.find(k);
    pixels_ -= int64_t(it->second.texture->width()) * it->second.texture->height();
    entries_.erase(it);
  }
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
    placeholder_ = renderer_.CreateTexture(s.get());
  }
  return *placeholder_;
}

void SpriteCache::Clear() {
  entries_.clear();
  lru_.clear();
  pixels_ = 0;
}

}  // namespace engine

#include "engine/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

namespace engine {

OpaqueCores FindOpaqueCores(SDL_Surface* s) {
  OpaqueCores out;
  if (s == nullptr || s->w < kMinCoreSide || s->h < kMinCoreSide) return out;
  if (!SDL_ISPIXELFORMAT_ALPHA(s->format->format)) {
    out.rects[0] = {0, 0, float(s->w), float(s->h)};
    out.count = 1;
    return out;
  }
  if (s->format->BytesPerPixel != 4 || SDL_MUSTLOCK(s)) return out;
  const Uint32 mask = s->format->Amask;
  const auto* base = static_cast<const Uint8*>(s->pixels);
  const auto row = [&](int y) { return reinterpret_cast<const Uint32*>(base + size_t(y) * s->pitch); };
  const auto opaque = [mask](Uint32 p) { return (p & mask) == mask; };
  const int cx = s->w / 2, cy = s->h / 2;
  if (!opaque(row(cy)[cx])) return out;
  // Runs along rows only: the pixels are read in order, and whole rows without a branch.
  const auto row_opaque = [&](int y, int x0, int x1) {
    const Uint32* p = row(y);
    Uint32 all = mask;
    for (int x = x0; x < x1; ++x) all &= p[x];
    return opaque(all);
  };
  // Wide: the centre row's opaque run, grown up and down while whole rows of it are opaque.
  const Uint32* mid = row(cy);
  int x0 = cx, x1 = cx + 1;
  while (x0 > 0 && opaque(mid[x0 - 1])) --x0;
  while (x1 < s->w && opaque(mid[x1])) ++x1;
  int wy0 = cy, wy1 = cy + 1;
  while (wy0 > 0 && row_opaque(wy0 - 1, x0, x1)) --wy0;
  while (wy1 < s->h && row_opaque(wy1, x0, x1)) ++wy1;
  const Rect wide{float(x0), float(wy0), float(x1 - x0), float(wy1 - wy0)};
  out.rects[out.count++] = wide;
  if (wide.w == float(s->w) && wide.h == float(s->h)) return out;
  // Tall: the centre column's opaque run, as wide as every row's run through the centre.
  int y0 = cy, y1 = cy + 1;
  while (y0 > 0 && opaque(row(y0 - 1)[cx])) --y0;
  while (y1 < s->h && opaque(row(y1)[cx])) ++y1;
  int tx0 = 0, tx1 = s->w;
  for (int y = y0; y < y1; ++y) {
    const Uint32* p = row(y);
    for (int x = cx - 1; x >= tx0; --x)
      if (!opaque(p[x])) {
        tx0 = x + 1;
        break;
      }
    for (int x = cx + 1; x < tx1; ++x)
      if (!opaque(p[x])) {
        tx1 = x;
        break;
      }
  }
  const Rect tall{float(tx0), float(y0), float(tx1 - tx0), float(y1 - y0)};
  // One inside the other adds nothing.
  if (!(tall.x >= wide.x && tall.x + tall.w <= wide.x + wide.w && tall.y >= wide.y && tall.y + tall.h <= wide.y + wide.h)) {
    if (wide.x >= tall.x && wide.x + wide.w <= tall.x + tall.w && wide.y >= tall.y && wide.y + wide.h <= tall.y + tall.h)
      out.rects[0] = tall;
    else
      out.rects[out.count++] = tall;
  }
  return out;
}

ShownBands FindShownBands(SDL_Surface* s) {
  ShownBands out;
  if (s == nullptr || s->w < kMinCoreSide || s->h < kMinCoreSide || !SDL_ISPIXELFORMAT_ALPHA(s->format->format) ||
      s->format->BytesPerPixel != 4 || SDL_MUSTLOCK(s))
    return out;
  const Uint32 mask = s->format->Amask;
  const auto* base = static_cast<const Uint8*>(s->pixels);
  // Each row's first and last texel that shows (first > last: none): read from both ends
  // inward, so a row that shows at its edges costs two texels.
  struct Span {
    int first, last;
  };
  std::vector<Span> rows(size_t(s->h));
  int top = s->h, bottom = -1;
  bool all = true;
  for (int y = 0; y < s->h; ++y) {
    const auto* p = reinterpret_cast<const Uint32*>(base + size_t(y) * s->pitch);
    int a = 0, b = s->w - 1;
    while (a < s->w && (p[a] & mask) == 0) ++a;
    if (a < s->w)
      while ((p[b] & mask) == 0) --b;
    rows[size_t(y)] = {a, a < s->w ? b : -1};
    if (a < s->w) {
      top = std::min(top, y);
      bottom = y;
    }
    all = all && a == 0 && b == s->w - 1;
  }
  if (all || bottom < 0) return out;
  const int n = bottom - top + 1;
  const int per = (n + ShownBands::kMax - 1) / ShownBands::kMax;
  for (int y0 = top; y0 <= bottom; y0 += per) {
    const int y1 = std::min(bottom + 1, y0 + per);
    int x0 = s->w, x1 = -1;
    for (int y = y0; y < y1; ++y)
      if (rows[size_t(y)].first <= rows[size_t(y)].last) {
        x0 = std::min(x0, rows[size_t(y)].first);
        x1 = std::max(x1, rows[size_t(y)].last);
      }
    if (x1 >= x0) out.rects[out.count++] = {float(x0), float(y0), float(x1 + 1 - x0), float(y1 - y0)};
  }
  return out;
}

const char* TextureKindName(TextureKind kind) {
  switch (kind) {
    case TextureKind::WORLD_SPRITE: return "world_sprites";
    case TextureKind::UI_SPRITE: return "ui_sprites";
    case TextureKind::TEXT: return "text";
    case TextureKind::OTHER: break;
  }
  return "other";
}

uint64_t Renderer::NextSerial() {
  static std::atomic<uint64_t> next{1};
  return next++;
}

std::shared_ptr<Texture> Renderer::Upload(SDL_Surface* surface, TextureKind kind) {
  std::shared_ptr<Texture> tex = CreateTexture(surface);
  if (!tex) return tex;
  // The texture is handed out through an owner that takes its bytes off the tally when the
  // last user lets go of it.
  struct Counted {
    Counted(std::shared_ptr<Texture> t, std::shared_ptr<Tally> y, int k)
        : tex(std::move(t)), tally(std::move(y)), kind(k), bytes(int64_t(tex->width()) * tex->height() * 4) {
      tally->bytes[kind] += bytes;
    }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    ~Counted() { tally->bytes[kind] -= bytes; }
    std::shared_ptr<Texture> tex;
    std::shared_ptr<Tally> tally;
    int kind;
    int64_t bytes;
  };
  auto owner = std::make_shared<Counted>(std::move(tex), tally_, static_cast<int>(kind));
  Texture* raw = owner->tex.get();
  return std::shared_ptr<Texture>(std::move(owner), raw);
}

}  // namespace engine

#include "engine/render/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "engine/CanvasFit.h"
#include "engine/Log.h"
#include "engine/SafeFile.h"

namespace engine {
namespace {

class SdlTexture final : public Texture {
 public:
  SdlTexture(SDL_Texture* t, int w, int h, bool opaque, bool white, std::shared_ptr<bool> renderer_alive)
      : tex_(t), w_(w), h_(h), opaque_(opaque), white_(white), renderer_alive_(std::move(renderer_alive)) {}
  // A renderer frees its textures itself: one outliving it must not touch the pointer.
  ~SdlTexture() override {
    if (*renderer_alive_) SDL_DestroyTexture(tex_);
  }
  int width() const override { return w_; }
  int height() const override { return h_; }
  SDL_Texture* sdl() const { return tex_; }
  // Every texel fully opaque: drawn at full alpha it needs no blending.
  bool opaque() const { return opaque_; }
  // One opaque white texel: stretched and tinted, it is a plain fill of the tint.
  bool white() const { return white_; }

 private:
  SDL_Texture* tex_;
  int w_, h_;
  bool opaque_;
  bool white_;
  std::shared_ptr<bool> renderer_alive_;
};

Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

// Most sprites have a clear corner, so the scan usually ends at the first texel; only truly
// opaque pictures (backgrounds, panels) are read whole, once, at upload.
bool Opaque(SDL_Surface* s) {
  if (!SDL_ISPIXELFORMAT_ALPHA(s->format->format)) return true;
  if (s->format->BytesPerPixel != 4 || SDL_MUSTLOCK(s)) return false;
  const Uint32 mask = s->format->Amask;
  const auto* base = static_cast<const Uint8*>(s->pixels);
  const auto row = [&](int y) { return reinterpret_cast<const Uint32*>(base + size_t(y) * s->pitch); };
  if ((row(0)[0] & mask) != mask || (row(s->h - 1)[s->w - 1] & mask) != mask) return false;
  for (int y = 0; y < s->h; ++y) {
    const Uint32* p = row(y);
    for (int x = 0; x < s->w; ++x)
      if ((p[x] & mask) != mask) return false;
  }
  return true;
}

bool OneWhiteTexel(SDL_Surface* s) {
  if (s->w != 1 || s->h != 1 || s->format->BytesPerPixel != 4 || SDL_MUSTLOCK(s)) return false;
  Uint8 r = 0, g = 0, b = 0, a = 0;
  SDL_GetRGBA(*static_cast<const Uint32*>(s->pixels), s->format, &r, &g, &b, &a);
  return (r & g & b & a) == 255;
}

}  // namespace

std::unique_ptr<SdlRenderer> SdlRenderer::CreateWindowed(SDL_Window* window, bool vsync) {
  const Uint32 flags = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
  SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | flags);
  if (r == nullptr) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (r == nullptr) {
    Log::Error("cannot create a renderer for the window: {}", SDL_GetError());
    return nullptr;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(r, &info);
  Log::Info("renderer: {}", info.name ? info.name : "?");
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  std::unique_ptr<SdlRenderer> out(new SdlRenderer(r, nullptr));
  out->plain_fills_ok_ = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
  // A GPU's scissor (and llvmpipe's) leaves each pixel inside as the whole draw gives it; the
  // software renderer clips a scaled copy by resampling it.
  out->exact_clip_ = info.name && std::string_view(info.name) != "software";
  // A GL renderer (Mesa's llvmpipe under Xvfb) rasterises at the swap unless told to finish.
  if (info.name && std::string_view(info.name).rfind("opengl", 0) == 0)
    out->gl_finish_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
  return out;
}

std::unique_ptr<SdlRenderer> SdlRenderer::CreateOffscreen(int width, int height) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (s == nullptr) {
    Log::Error("cannot create a {}x{} offscreen surface: {}", width, height, SDL_GetError());
    return nullptr;
  }
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
  if (r == nullptr) {
    Log::Error("cannot create the software renderer: {}", SDL_GetError());
    SDL_FreeSurface(s);
    return nullptr;
  }
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  return std::unique_ptr<SdlRenderer>(new SdlRenderer(r, s));
}

SdlRenderer::~SdlRenderer() {
  *alive_ = false;
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

// The game draws into the canvas's box of the output; drawable pixels, so HiDPI stays sharp.
CanvasFit SdlRenderer::Fit() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return CanvasFit::Of(w, h);
}

int SdlRenderer::OutputWidth() const { return Fit().w; }
int SdlRenderer::OutputHeight() const { return Fit().h; }

std::shared_ptr<Texture> SdlRenderer::CreateTexture(SDL_Surface* surface) {
  if (surface == nullptr) return nullptr;
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, surface);
  if (t == nullptr) {
    Log::Error("cannot upload a {}x{} texture: {}", surface->w, surface->h, SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  // Sprites are rasterised near their drawn size; linear filtering smooths the rest.
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  const OpaqueCores cores = FindOpaqueCores(surface);
  const bool whole = cores.count == 1 && cores.rects[0] == Rect{0, 0, float(surface->w), float(surface->h)};
  const bool small = surface->w < kMinCoreSide || surface->h < kMinCoreSide;
  auto out = std::make_shared<SdlTexture>(t, surface->w, surface->h,
                                          whole || (small && surface->w > 0 && surface->h > 0 && Opaque(surface)),
                                          OneWhiteTexel(surface), alive_);
  out->SetOpaqueCores(cores);
  if (!out->opaque()) out->SetShownBands(FindShownBands(surface));
  return out;
}

void SdlRenderer::Clear(Color c) { Begin(c, true); }

void SdlRenderer::ClearCovered(Color c) {
  const bool fill = !plain_fills_ok_;
  if (!fill) ++fills_left_out_;
  Begin(c, fill);
}

void SdlRenderer::Begin(Color c, bool fill) {
  // The viewport is set afresh each frame: SDL resets it when the window changes size.
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  const CanvasFit f = CanvasFit::Of(ow, oh);
  SDL_RenderSetClipRect(renderer_, nullptr);
  clipped_ = false;
  if (!f.Boxed(ow, oh)) {
    SDL_RenderSetViewport(renderer_, nullptr);
    if (!fill) return;
    SDL_SetRenderDrawColor(renderer_, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
    SDL_RenderClear(renderer_);
    return;
  }
  SDL_RenderSetViewport(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (bars_ && bars_->width() > 0 && bars_->height() > 0) DrawBars(f, ow, oh);
  const SDL_Rect box{f.x, f.y, f.w, f.h};
  SDL_RenderSetViewport(renderer_, &box);
  if (fill) FillRect({0, 0, float(f.w), float(f.h)}, c);
}

// Each bar is covered by the picture: side bars show all of its height, the bar above its top
// and the bar below its bottom, so the bars carry on the screen's own background.
void SdlRenderer::DrawBars(const CanvasFit& f, int ow, int oh) {
  SDL_Texture* t = static_cast<const SdlTexture&>(*bars_).sdl();
  SDL_SetTextureColorMod(t, 255, 255, 255);
  SDL_SetTextureAlphaMod(t, 255);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
  const float tw = float(bars_->width()), th = float(bars_->height());
  struct Bar {
    SDL_Rect r;
    int align;  // -1: the picture's top at the bar's top; 1: its bottom at the bar's bottom; 0: centred
  };
  const Bar bars[] = {{{0, 0, f.x, oh}, 0},
                      {{f.x + f.w, 0, ow - f.x - f.w, oh}, 0},
                      {{0, 0, ow, f.y}, -1},
                      {{0, f.y + f.h, ow, oh - f.y - f.h}, 1}};
  for (const Bar& b : bars) {
    if (b.r.w <= 0 || b.r.h <= 0) continue;
    const float k = std::max(float(b.r.w) / tw, float(b.r.h) / th);
    const float w = tw * k, h = th * k;
    const float y = b.align < 0   ? float(b.r.y)
                    : b.align > 0 ? float(b.r.y + b.r.h) - h
                                  : float(b.r.y) + (float(b.r.h) - h) * 0.5f;
    const SDL_FRect d{float(b.r.x) + (float(b.r.w) - w) * 0.5f, y, w, h};
    SDL_RenderSetClipRect(renderer_, &b.r);
    SDL_RenderCopyF(renderer_, t, nullptr, &d);
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
}

void SdlRenderer::DrawTexture(const Texture& tex, const Rect* src, const Rect& dst, float angle_deg, Vec2 pivot,
                              bool flip_x, bool flip_y, Color tint) {
  const auto& st = static_cast<const SdlTexture&>(tex);
  SDL_Texture* t = st.sdl();
  const Uint8 alpha = Byte(tint.a);
  // A GPU renderer draws a stretched white texel as a plain fill of the same colour: the same
  // pixels without a texture sampled at each one, which a software rasteriser behind the GL
  // (llvmpipe, a browser's SwiftShader) pays for in full. SDL's software renderer rounds fills
  // and copies differently, so it keeps the copy.
  if (st.white() && angle_deg == 0.f && plain_fills_ok_) {
    SDL_SetRenderDrawColor(renderer_, Byte(tint.r), Byte(tint.g), Byte(tint.b), alpha);
    const SDL_FRect f{dst.x, dst.y, dst.w, dst.h};
    SDL_RenderFillRectF(renderer_, &f);
    ++plain_fills_;
    return;
  }
  SDL_SetTextureColorMod(t, Byte(tint.r), Byte(tint.g), Byte(tint.b));
  SDL_SetTextureAlphaMod(t, alpha);
  // Blending reads the target back for every pixel; an opaque copy gives the same pixels for
  // less, and fill is most of a frame's cost on a software rasteriser.
  const bool blend = !(st.opaque() && alpha == 255);
  SDL_SetTextureBlendMode(t, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  SDL_Rect s;
  const SDL_Rect* sp = nullptr;
  if (src) {
    s = {static_cast<int>(std::lround(src->x)), static_cast<int>(std::lround(src->y)),
         static_cast<int>(std::lround(src->w)), static_cast<int>(std::lround(src->h))};
    sp = &s;
  }
  SDL_FRect d{dst.x, dst.y, dst.w, dst.h};
  const int flip = (flip_x ? SDL_FLIP_HORIZONTAL : 0) | (flip_y ? SDL_FLIP_VERTICAL : 0);
  // The software renderer scales a blended copy through a temporary surface the size of the
  // whole destination: cut a picture larger than the output down to what shows first.
  if (surface_ != nullptr && angle_deg == 0.f && !ClipToOutput(tex, sp, &s, &d, flip_x, flip_y)) return;
  if (surface_ != nullptr && angle_deg == 0.f) sp = &s;
  const SDL_FPoint c{pivot.x, pivot.y};
  const auto copy = [&] {
    if (angle_deg == 0.f && flip == 0) SDL_RenderCopyF(renderer_, t, sp, &d);
    else SDL_RenderCopyExF(renderer_, t, sp, &d, angle_deg, &c, static_cast<SDL_RendererFlip>(flip));
  };
  if (blend && trimming_ && exact_clip_ && st.shownBands().count > 0 && Trim(st, sp, d, angle_deg, pivot, flip_x, flip_y)) {
    for (const PixelBox& b : pieces_) {
      const SDL_Rect r{b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0};
      SDL_RenderSetClipRect(renderer_, &r);
      copy();
    }
    if (clipped_) {
      const SDL_Rect r{clip_.x0, clip_.y0, clip_.x1 - clip_.x0, clip_.y1 - clip_.y0};
      SDL_RenderSetClipRect(renderer_, &r);
    } else {
      SDL_RenderSetClipRect(renderer_, nullptr);
    }
    return;
  }
  copy();
}

// Fills pieces_ with where the draw can change the frame; false when it is best drawn whole.
bool SdlRenderer::Trim(const Texture& tex, const SDL_Rect* src, const SDL_FRect& d, float angle_deg, Vec2 pivot,
                       bool flip_x, bool flip_y) {
  TexturedDraw draw;
  draw.tex_w = tex.width();
  draw.tex_h = tex.height();
  draw.src = src ? Rect{float(src->x), float(src->y), float(src->w), float(src->h)}
                 : Rect{0, 0, float(tex.width()), float(tex.height())};
  draw.dst = {d.x, d.y, d.w, d.h};
  draw.angle_deg = angle_deg;
  draw.pivot = pivot;
  draw.flip_x = flip_x;
  draw.flip_y = flip_y;
  PixelBox limit{0, 0, OutputWidth(), OutputHeight()};
  if (clipped_)
    limit = {std::max(limit.x0, clip_.x0), std::max(limit.y0, clip_.y0), std::min(limit.x1, clip_.x1),
             std::min(limit.y1, clip_.y1)};
  if (!ShownPieces(tex.shownBands(), draw, limit, &pieces_)) return false;
  ++trimmed_draws_;
  return true;
}

bool SdlRenderer::ClipToOutput(const Texture& tex, const SDL_Rect* src, SDL_Rect* out_src, SDL_FRect* d, bool flip_x,
                               bool flip_y) const {
  const SDL_Rect full{0, 0, tex.width(), tex.height()};
  const SDL_Rect sr = src ? *src : full;
  *out_src = sr;
  const float ow = float(OutputWidth()), oh = float(OutputHeight());
  if (d->w <= 0 || d->h <= 0 || sr.w <= 0 || sr.h <= 0) return false;
  const float x0 = std::max(d->x, 0.f), y0 = std::max(d->y, 0.f);
  const float x1 = std::min(d->x + d->w, ow), y1 = std::min(d->y + d->h, oh);
  if (x1 <= x0 || y1 <= y0) return false;
  if (x0 == d->x && y0 == d->y && x1 == d->x + d->w && y1 == d->y + d->h) return true;
  // The shown part in source texels, widened to whole texels, and the destination of exactly
  // those texels (reaching a little past the output's edge), so no scale or offset changes.
  const float kx = d->w / float(sr.w), ky = d->h / float(sr.h);
  float a = (x0 - d->x) / kx, b = (x1 - d->x) / kx;
  float c = (y0 - d->y) / ky, e = (y1 - d->y) / ky;
  if (flip_x) std::tie(a, b) = std::pair(float(sr.w) - b, float(sr.w) - a);
  if (flip_y) std::tie(c, e) = std::pair(float(sr.h) - e, float(sr.h) - c);
  // One texel more on each side: linear filtering clamps at the cut, which then lies off screen.
  const int ta = std::max(0, int(std::floor(a)) - 1), tb = std::min(sr.w, int(std::ceil(b)) + 1);
  const int tc = std::max(0, int(std::floor(c)) - 1), te = std::min(sr.h, int(std::ceil(e)) + 1);
  if (tb <= ta || te <= tc) return false;
  *out_src = {sr.x + ta, sr.y + tc, tb - ta, te - tc};
  const float dx = flip_x ? d->x + (float(sr.w) - float(tb)) * kx : d->x + float(ta) * kx;
  const float dy = flip_y ? d->y + (float(sr.h) - float(te)) * ky : d->y + float(tc) * ky;
  *d = {dx, dy, float(tb - ta) * kx, float(te - tc) * ky};
  return true;
}

void SdlRenderer::FillRect(const Rect& r, Color c) {
  SDL_SetRenderDrawColor(renderer_, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
  const SDL_FRect f{r.x, r.y, r.w, r.h};
  SDL_RenderFillRectF(renderer_, &f);
}

void SdlRenderer::SetClip(const Rect* r) {
  if (r == nullptr) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    clipped_ = false;
    return;
  }
  const int x0 = static_cast<int>(std::floor(r->x)), y0 = static_cast<int>(std::floor(r->y));
  const int x1 = static_cast<int>(std::ceil(r->x + r->w)), y1 = static_cast<int>(std::ceil(r->y + r->h));
  const SDL_Rect c{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  SDL_RenderSetClipRect(renderer_, &c);
  clipped_ = true;
  clip_ = {x0, y0, x0 + c.w, y0 + c.h};
}

void SdlRenderer::Present() { SDL_RenderPresent(renderer_); }

void SdlRenderer::Finish() {
  SDL_RenderFlush(renderer_);
  if (gl_finish_) gl_finish_();
}

namespace {

// An SDL stream that appends what is written to a string, so a picture can be encoded whole in
// memory and then written to its file in one safe step.
SDL_RWops* StringWriter(std::string* out) {
  SDL_RWops* rw = SDL_AllocRW();
  if (rw == nullptr) return nullptr;
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = out;
  rw->size = [](SDL_RWops* c) -> Sint64 { return static_cast<std::string*>(c->hidden.unknown.data1)->size(); };
  rw->seek = [](SDL_RWops* c, Sint64 offset, int whence) -> Sint64 {
    // Only asking where the stream is: the encoder writes straight through.
    const auto* text = static_cast<std::string*>(c->hidden.unknown.data1);
    return offset == 0 && whence != RW_SEEK_SET ? static_cast<Sint64>(text->size()) : -1;
  };
  rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  rw->write = [](SDL_RWops* c, const void* data, size_t size, size_t n) -> size_t {
    static_cast<std::string*>(c->hidden.unknown.data1)->append(static_cast<const char*>(data), size * n);
    return n;
  };
  rw->close = [](SDL_RWops* c) -> int {
    SDL_FreeRW(c);
    return 0;
  };
  return rw;
}

}  // namespace

// The picture is encoded in memory and replaces the file whole: a reader (a test comparing two
// shots, another run writing the same name) never sees half a picture.
bool SdlRenderer::SaveFrame(const std::filesystem::path& png) {
  const int w = OutputWidth(), h = OutputHeight();
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (shot == nullptr) {
    Log::Error("cannot save {}: {}", png.string(), SDL_GetError());
    return false;
  }
  bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) == 0;
  if (!ok) Log::Error("cannot read the frame back for {}: {}", png.string(), SDL_GetError());
  std::string bytes;
  SDL_RWops* rw = ok ? StringWriter(&bytes) : nullptr;
  if (ok && (rw == nullptr || IMG_SavePNG_RW(shot, rw, 1) != 0)) {
    Log::Error("cannot encode {}: {}", png.string(), IMG_GetError());
    ok = false;
  }
  SDL_FreeSurface(shot);
  std::string error;
  if (ok && !SafeFile::WriteWhole(png, bytes, &error)) {
    Log::Error("cannot write {}: {}", png.string(), error);
    ok = false;
  }
  return ok;
}

}  // namespace engine

#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "engine/Math.h"

struct SDL_Surface;

namespace engine {

// Blocks of a picture whose texels are all fully opaque, in texels: the whole picture, or the
// widest and the tallest block through its centre (a rounded panel's two cores). A draw at
// full alpha hides whatever lies under them, so the frame can leave that out.
struct OpaqueCores {
  std::array<Rect, 2> rects{};
  int count = 0;
};
// Smaller pictures hide too little to be worth the scan.
inline constexpr int kMinCoreSide = 32;
// Finds the cores of a 32-bit surface with an alpha channel (all of it for one without);
// none when its centre is not opaque, it is under kMinCoreSide, or it cannot be read.
OpaqueCores FindOpaqueCores(SDL_Surface* surface);

// Where a picture shows at all: every texel with alpha above zero lies in one of these blocks
// (texels), bands of its rows from top to bottom. A draw blended over the frame leaves every
// pixel whose sample reads only clear texels as it was, so it needs to fill only around them.
struct ShownBands {
  static constexpr int kMax = 8;
  std::array<Rect, kMax> rects{};
  int count = 0;  // 0: not known, the whole picture may show
};
// The bands of a 32-bit surface with an alpha channel; none (count 0) for one without, one
// under kMinCoreSide, one that shows all over its bounds, or one that cannot be read.
ShownBands FindShownBands(SDL_Surface* surface);

// A texture owned by a renderer; opaque to everything above the backend.
class Texture {
 public:
  virtual ~Texture() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // Set by the renderer that made it, from its pixels.
  const OpaqueCores& opaqueCores() const { return cores_; }
  void SetOpaqueCores(const OpaqueCores& cores) { cores_ = cores; }
  const ShownBands& shownBands() const { return shown_; }
  void SetShownBands(const ShownBands& bands) { shown_ = bands; }

 private:
  OpaqueCores cores_;
  ShownBands shown_;
};

// What a texture is for, so a run can tell where its texture memory goes.
enum class TextureKind { WORLD_SPRITE, UI_SPRITE, TEXT, OTHER };
inline constexpr int kTextureKinds = 4;
// "world_sprites", "ui_sprites", "text", "other".
const char* TextureKindName(TextureKind kind);

// The drawing backend. Coordinates are output pixels, origin top-left, y down.
// Implementations: the SDL renderer (window, or software onto an offscreen surface) and a
// null renderer that draws nothing (fast headless runs).
class Renderer {
 public:
  virtual ~Renderer() = default;
  // Never the same for two renderers of one run: a cache of one renderer's textures keys by it,
  // since a new renderer can be made at a freed one's address.
  uint64_t serial() const { return serial_; }
  virtual int OutputWidth() const = 0;
  virtual int OutputHeight() const = 0;
  // True when draw calls produce pixels (false for the null backend: skip rasterising).
  virtual bool Draws() const = 0;
  // True when someone looks at the draw calls even if no pixels come of them (a recording
  // null renderer in tests). When false and Draws() is false, the world pass is skipped.
  virtual bool ObservesDrawCalls() const { return Draws(); }
  // Copies the surface's pixels; the caller keeps the surface.
  virtual std::shared_ptr<Texture> CreateTexture(SDL_Surface* surface) = 0;
  // The same, with the texture's bytes (4 a texel) counted under the kind while it lives.
  std::shared_ptr<Texture> Upload(SDL_Surface* surface, TextureKind kind);
  // Bytes of the textures made with Upload that are alive, by kind.
  int64_t TextureBytes(TextureKind kind) const { return tally_->bytes[static_cast<int>(kind)].load(); }
  virtual void Clear(Color c) = 0;
  // Called instead of Clear when the frame's opaque draws will cover all of the picture: as
  // Clear, except that the picture's own fill may be left out (what was there is drawn over).
  virtual void ClearCovered(Color c) { Clear(c); }
  // What Clear fills the bars around a boxed picture with, scaled to cover the output (null:
  // black). Kept until replaced.
  virtual void SetBars(std::shared_ptr<Texture> picture) {}
  // Draws src (whole texture when null) into dst, rotated by angle_deg clockwise on screen
  // about pivot (relative to dst's top-left), tinted and faded by tint.
  virtual void DrawTexture(const Texture& tex, const Rect* src, const Rect& dst, float angle_deg, Vec2 pivot,
                           bool flip_x, bool flip_y, Color tint) = 0;
  virtual void FillRect(const Rect& r, Color c) = 0;
  // Limits drawing to r (nullptr: no limit).
  virtual void SetClip(const Rect* r) = 0;
  // True when a draw clipped to whole pixels gives each pixel inside exactly what the whole
  // draw would (a scissor), so a draw may be split into clipped pieces.
  virtual bool ExactClip() const { return false; }
  virtual void Present() = 0;
  // Returns once everything drawn so far is on the target, so a Present right after costs
  // only the swap (a paced loop waits between the two).
  virtual void Finish() {}
  // Writes the last drawn frame to a PNG; false (and an error line) on failure.
  virtual bool SaveFrame(const std::filesystem::path& png) = 0;

 private:
  // Shared with the textures, which may outlive the renderer.
  struct Tally {
    std::array<std::atomic<int64_t>, kTextureKinds> bytes{};
  };
  std::shared_ptr<Tally> tally_ = std::make_shared<Tally>();
  uint64_t serial_ = NextSerial();
  static uint64_t NextSerial();
};

}  // namespace engine

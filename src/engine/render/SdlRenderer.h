#pragma once

#include <memory>
#include <vector>

#include "engine/CanvasFit.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShownPieces.h"

struct SDL_FRect;
struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Window;

namespace engine {

// The SDL_Renderer backend: on a window (hardware when available, software otherwise), or
// the software renderer drawing onto an offscreen surface (headless screenshots, tests).
class SdlRenderer final : public Renderer {
 public:
  // nullptr (and an error line) when no renderer can be made for the window.
  static std::unique_ptr<SdlRenderer> CreateWindowed(SDL_Window* window, bool vsync = true);
  static std::unique_ptr<SdlRenderer> CreateOffscreen(int width, int height);
  ~SdlRenderer() override;

  int OutputWidth() const override;
  int OutputHeight() const override;
  bool Draws() const override { return true; }
  bool ExactClip() const override { return exact_clip_; }
  std::shared_ptr<Texture> CreateTexture(SDL_Surface* surface) override;
  void Clear(Color c) override;
  // On a GPU renderer the fill is left out (a software rasteriser behind the GL pays for a
  // whole window of it); SDL's software renderer clears as ever.
  void ClearCovered(Color c) override;
  void SetBars(std::shared_ptr<Texture> picture) override { bars_ = std::move(picture); }
  void DrawTexture(const Texture& tex, const Rect* src, const Rect& dst, float angle_deg, Vec2 pivot, bool flip_x,
                   bool flip_y, Color tint) override;
  void FillRect(const Rect& r, Color c) override;
  void SetClip(const Rect* r) override;
  void Present() override;
  void Finish() override;
  // Reads the current target back; call it before Present on a window (its back buffer is
  // undefined after presenting). The offscreen surface keeps its pixels.
  bool SaveFrame(const std::filesystem::path& png) override;

  SDL_Renderer* sdl() const { return renderer_; }
  bool offscreen() const { return surface_ != nullptr; }
  // Offscreen only: the target surface (ARGB8888).
  SDL_Surface* surface() const { return surface_; }
  // Texture draws that went out as plain fills (a white texel stretched), since creation.
  long long plainFills() const { return plain_fills_; }
  // On a GL renderer a blended draw fills only around where its texture shows (ShownPieces),
  // with the same pixels; on by default.
  void SetTrimming(bool on) { trimming_ = on; }
  // Clears whose fill ClearCovered left out, since creation.
  long long fillsLeftOut() const { return fills_left_out_; }
  // Draws trimmed so, since creation.
  long long trimmedDraws() const { return trimmed_draws_; }

 private:
  CanvasFit Fit() const;
  void Begin(Color c, bool fill);
  void DrawBars(const CanvasFit& f, int ow, int oh);
  // Offscreen: narrows src/dst to the part inside the output; false when none of it is.
  bool ClipToOutput(const Texture& tex, const SDL_Rect* src, SDL_Rect* out_src, SDL_FRect* d, bool flip_x,
                    bool flip_y) const;
  bool Trim(const Texture& tex, const SDL_Rect* src, const SDL_FRect& d, float angle_deg, Vec2 pivot, bool flip_x,
            bool flip_y);
  SdlRenderer(SDL_Renderer* r, SDL_Surface* s) : renderer_(r), surface_(s) {}
  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::shared_ptr<Texture> bars_;
  bool exact_clip_ = false;
  void (*gl_finish_)() = nullptr;
  bool plain_fills_ok_ = false;
  long long plain_fills_ = 0;
  bool trimming_ = true;
  long long trimmed_draws_ = 0;
  long long fills_left_out_ = 0;
  std::vector<PixelBox> pieces_;
  // The clip SetClip gave, in the output's pixels (none after Clear).
  bool clipped_ = false;
  PixelBox clip_;
};

}  // namespace engine

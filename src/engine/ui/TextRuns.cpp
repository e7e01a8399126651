/*
 * Measures and draws one line of UTF-8 text that may need two fonts. Split decodes the characters
 * and groups neighbours that use the same font; Width adds up the runs, and Render draws them side
 * by side on a shared baseline. Width and Render take the fallback from Font::FallbackFor and
 * split by the same rule, so a line measured for wrapping takes the same room when drawn.
 */
#include "engine/ui/TextRuns.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <memory>

#include "engine/ui/Font.h"

namespace engine {
namespace {

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

// For the bytes C3 A9 the lead byte gives length 2 and the bits 3, and the next adds 0x29: 3 << 6
// | 0x29 = 0xE9. A stray or cut-off sequence returns its first byte and moves one on, so callers'
// loops always advance.
uint32_t DecodeAt(const std::string& s, size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  const int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
  if (len == 1 || i + len > s.size()) {
    ++i;
    return b;
  }
  uint32_t cp = b & (0xFF >> (len + 1));
  for (int k = 1; k < len; ++k) cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += len;
  return cp;
}

bool Ascii(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
}

int RunWidth(TTF_Font* font, const std::string& s) {
  int w = 0;
  if (s.empty() || TTF_SizeUTF8(font, s.c_str(), &w, nullptr) != 0) return 0;
  return w;
}

}  // namespace

uint32_t TextRuns::Decode(const std::string& s, size_t& i) { return DecodeAt(s, i); }

// The caller owns the returned surface and must free it; SurfacePtr does so in this file.
SDL_Surface* TextRuns::Blended(TTF_Font* font, const std::string& s, SDL_Color c) {
  if (s.empty()) return nullptr;
  SDL_Surface* raw = TTF_RenderUTF8_Blended(font, s.c_str(), c);
  if (raw == nullptr) return nullptr;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  if (argb) SDL_SetSurfaceBlendMode(argb, SDL_BLENDMODE_BLEND);
  return argb;
}

void TextRuns::Split(TTF_Font* primary, TTF_Font* fallback, const std::string& s, std::vector<Run>& out) {
  out.clear();
  for (size_t i = 0; i < s.size();) {
    const size_t start = i;
    const uint32_t cp = Decode(s, i);
    TTF_Font* font = primary;
    // ASCII stays with the primary font without a glyph lookup, so spaces and digits between
    // Chinese characters start runs of their own.
    if (fallback && cp >= 0x80 && !TTF_GlyphIsProvided32(primary, cp) && TTF_GlyphIsProvided32(fallback, cp))
      font = fallback;
    if (out.empty() || out.back().font != font) out.push_back({font, {}});
    out.back().text.append(s, start, i - start);
  }
}

bool TextRuns::NeedsFallback(TTF_Font* primary, const std::string& s) {
  if (Ascii(s)) return false;
  for (size_t i = 0; i < s.size();)
    if (const uint32_t cp = Decode(s, i); cp >= 0x80 && !TTF_GlyphIsProvided32(primary, cp)) return true;
  return false;
}

int TextRuns::Width(TTF_Font* primary, const std::string& s) {
  if (Ascii(s)) return RunWidth(primary, s);
  std::vector<Run> runs;
  Split(primary, Font::FallbackFor(primary), s, runs);
  int w = 0;
  for (const Run& r : runs) w += RunWidth(r.font, r.text);
  return w;
}

SDL_Surface* TextRuns::Render(TTF_Font* fill, TTF_Font* outline, int opx, const std::string& s, SDL_Color c,
                              SDL_Color ring_colour) {
  if (s.empty()) return nullptr;
  std::vector<Run> runs;
  Split(fill, NeedsFallback(fill, s) ? Font::FallbackFor(fill) : nullptr, s, runs);
  // Collects the tallest ascent and the deepest descent over the runs. TTF_FontDescent is negative
  // below the baseline, hence the minus sign.
  int w = 0, ascent = 0, descent = 0;
  for (const Run& r : runs) {
    w += RunWidth(r.font, r.text);
    ascent = std::max(ascent, TTF_FontAscent(r.font));
    descent = std::max(descent, -TTF_FontDescent(r.font));
  }
  const int height = std::max(ascent + descent, TTF_FontHeight(fill));
  SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, w + 2 * opx, height + 2 * opx, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!out) return nullptr;
  // Transparent but of the bottom layer's colour, so blending keeps glyph edges their colour.
  const SDL_Color base = outline ? ring_colour : c;
  SDL_FillRect(out.get(), nullptr, SDL_MapRGBA(out->format, base.r, base.g, base.b, 0));
  int x = 0;
  for (const Run& r : runs) {
    // Lowers runs with a smaller ascent onto the common baseline: with ascents of 30 and 34, the
    // first starts 4 pixels down.
    const int y = ascent - TTF_FontAscent(r.font);
    SurfacePtr glyphs(Blended(r.font, r.text, c));
    if (!glyphs) continue;
    // The ring must come from the same typeface as its run, so a fallback run takes the outline
    // font's own fallback.
    TTF_Font* ring_font = outline == nullptr ? nullptr : r.font == fill ? outline : Font::FallbackFor(outline);
    if (ring_font) {
      if (SurfacePtr ring{Blended(ring_font, r.text, ring_colour)}) {
        // The ring glyphs are 2·opx larger; centre them on the fill.
        SDL_Rect at{x + opx - (ring->w - glyphs->w) / 2, y + opx - (ring->h - glyphs->h) / 2, 0, 0};
        SDL_BlitSurface(ring.get(), nullptr, out.get(), &at);
      }
    }
    SDL_Rect at{x + opx, y + opx, 0, 0};
    SDL_BlitSurface(glyphs.get(), nullptr, out.get(), &at);
    x += RunWidth(r.font, r.text);
  }
  // Ownership passes to the caller, who must free the surface.
  return out.release();
}

}  // namespace engine

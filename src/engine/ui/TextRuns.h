#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace engine {

// One line of text drawn with a font and its fallback: SDL_ttf has no font fallback, so the
// line is cut into runs of characters that the house font has and runs it lacks (Chinese),
// and each run is measured and drawn with the font that has it, on a common baseline.
class TextRuns {
 public:
  struct Run {
    TTF_Font* font = nullptr;
    std::string text;
  };

  // The code point starting at s[i]; i moves past it. Broken sequences count as one byte each.
  static uint32_t Decode(const std::string& s, size_t& i);
  // Splits s (UTF-8) by which font has each character; a character neither font has stays
  // with primary. A null fallback gives one run.
  static void Split(TTF_Font* primary, TTF_Font* fallback, const std::string& s, std::vector<Run>& out);
  // Whether s has a character the primary font lacks.
  static bool NeedsFallback(TTF_Font* primary, const std::string& s);
  // Width in pixels of s drawn with primary and its fallback (Font::FallbackFor).
  static int Width(TTF_Font* primary, const std::string& s);
  // s drawn with one font in colour c (ARGB8888, blended); null for an empty line or a failure.
  static SDL_Surface* Blended(TTF_Font* font, const std::string& s, SDL_Color c);
  // The line drawn in colour c (ARGB8888, blended); with an outline font the ring (colour
  // ring_colour, opx pixels wide) goes under the fill. Null for an empty line.
  static SDL_Surface* Render(TTF_Font* fill, TTF_Font* outline, int opx, const std::string& s, SDL_Color c,
                             SDL_Color ring_colour);
};

}  // namespace engine

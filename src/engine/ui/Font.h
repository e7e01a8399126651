#pragma once

#include <cstdint>
#include <string>

typedef struct _TTF_Font TTF_Font;

namespace engine {

// The house UI font, found with fontconfig: Comfortaa (bold or regular), else DejaVu Sans.
// One TTF_Font per (weight, pixel size, outline): changing a font's size or outline in place
// throws its glyph cache away, which costs far more than a second open font.
class Font {
 public:
  // nullptr (and one error line) when no font file can be found or opened.
  static TTF_Font* Get(bool bold, int pixel_size, int outline = 0);
  // The font file used for the weight; empty when there is none.
  static const std::string& File(bool bold);
  // Finds the font files now (fontconfig's first use reads its whole configuration and
  // cache); safe on any thread, so start-up can do it while other work goes on.
  static void Preload();
  // The CJK font (WenQuanYi Micro Hei, else Noto Sans CJK) at the size and outline of a font
  // that Get opened, for the characters that font lacks; nullptr when there is none.
  static TTF_Font* FallbackFor(TTF_Font* primary);
  // The CJK font file; empty when none is installed.
  static const std::string& FallbackFile();
  // Looks for the CJK font again at its next use, when none was found before (the browser
  // fetches it only once Chinese is chosen).
  static void ForgetMissingFallback();
  // Where the browser build's fonts are (it has no fontconfig).
  static constexpr const char* kBrowserFontDir = "/fonts";
  // Closes every font (tests, shutdown).
  static void CloseAll();

  // SDL_ttf keeps each glyph a font has rendered, so a label whose characters were all drawn
  // through its font before costs a fraction of a first one. These note what each open font
  // has drawn: the characters of text not drawn through font yet (each once, in order)...
  static std::string Undrawn(TTF_Font* font, const std::string& text);
  // ...and that they are drawn now; returns how many of them were new.
  static int NoteDrawn(TTF_Font* font, const std::string& text);
  // Characters drawn for the first time through some font, and fonts opened, since the start.
  static int64_t FirstDrawnCount();
  static int64_t OpenCount();
};

}  // namespace engine

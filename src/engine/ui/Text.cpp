/*
 * Wraps a label's text, rasterises it into one texture and draws that texture each frame until
 * something that shaped it changes. Draw converts canvas units to pixels, asks Matches whether the
 * cached texture still fits, and calls Rasterise if not, provided the frame budget allows it. The
 * budget, its clock, the localiser and the totals are file-wide state shared by all labels, with
 * no locking. Load and Relocalise only change fields; the next Draw notices the difference through
 * the cache key.
 */
#include "engine/ui/Text.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <nlohmann/json.hpp>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/ComponentRegistry.h"
#include "engine/FrameProfile.h"
#include "engine/render/Renderer.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/ui/CanvasWalker.h"
#include "engine/ui/Font.h"
#include "engine/ui/TextRuns.h"
#include "engine/ui/UiPainter.h"

namespace engine {
namespace {

int64_t g_total_renders = 0;
int64_t g_total_deferred = 0;

struct FrameBudget {
  double ms = std::numeric_limits<double>::infinity();
  std::function<double()> clock;
  long long frame = -1;
  double spent = 0;
};
FrameBudget g_budget;

double BudgetNow() { return g_budget.clock ? g_budget.clock() : FrameProfile::NowMs(); }

// Whether a changed label may rasterise in this frame.
bool MayRasterise() {
  // An unlimited budget skips the per-frame bookkeeping altogether.
  if (!std::isfinite(g_budget.ms)) return true;
  // The first changed label of a frame is let through whatever the budget, so waiting labels make
  // progress even with a budget of 0.
  if (Time::frameCount() != g_budget.frame) {
    g_budget.frame = Time::frameCount();
    g_budget.spent = 0;
    return true;
  }
  // Checked before the work, so the last label may overshoot. With 4 ms and labels of 3 ms each,
  // the second starts at 3 spent and ends at 6, and the third waits.
  return g_budget.spent < g_budget.ms;
}
Text::Localiser g_localiser;

// Calls g_localiser unchecked, so the caller must make sure one is set. It is given the current
// text, which may already be in an earlier language's form.
void RelocaliseTree(Node& n) {
  for (const auto& c : n.components())
    if (auto* t = dynamic_cast<Text*>(c.get())) t->text = g_localiser(t->text);
  for (int i = 0; i < n.ChildCount(); ++i) RelocaliseTree(*n.GetChild(i));
}

uint8_t Byte(float v) { return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }
// Packs as 0xRRGGBBAA. Without alpha the low byte is 255, so opaque and half-faded red both give
// 0xFF0000FF and a fade leaves the cache key unchanged.
uint32_t Pack(Color c, bool with_alpha) {
  return uint32_t(Byte(c.r)) << 24 | uint32_t(Byte(c.g)) << 16 | uint32_t(Byte(c.b)) << 8 |
         (with_alpha ? Byte(c.a) : 255u);
}
SDL_Color Unpack(uint32_t v) {
  return {Uint8(v >> 24), Uint8(v >> 16), Uint8(v >> 8), Uint8(v)};
}

int Width(TTF_Font* font, const std::string& s) { return TextRuns::Width(font, s); }

// Steps over UTF-8 continuation bytes (10xxxxxx) so that a break never lands inside a character:
// from the start of a two-byte character at 0 it returns 2.
size_t NextChar(const std::string& s, size_t i) {
  ++i;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  return i;
}

// Appends word to the lines, breaking it between characters where it alone is too wide.
void PlaceWord(TTF_Font* font, const std::string& word, int max_width, std::string& line,
               std::vector<std::string>& out) {
  const std::string joined = line.empty() ? word : line + " " + word;
  if (max_width <= 0 || Width(font, joined) <= max_width) {
    line = joined;
    return;
  }
  // The word does not fit behind the current line, so that line is closed and the word gets a
  // fresh one, whole if it fits there.
  if (!line.empty()) {
    out.push_back(line);
    line.clear();
    if (Width(font, word) <= max_width) {
      line = word;
      return;
    }
  }
  for (size_t i = 0; i < word.size();) {
    const size_t j = NextChar(word, i);
    std::string grown = line + word.substr(i, j - i);
    // The test for an empty line puts at least one character on each line, even one wider than
    // max_width. The last piece stays in line, so the next word can follow it.
    if (!line.empty() && Width(font, grown) > max_width) {
      out.push_back(line);
      line = word.substr(i, j - i);
    } else {
      line = std::move(grown);
    }
    i = j;
  }
}

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

SurfacePtr RenderLine(TTF_Font* font, const std::string& s, SDL_Color c) { return SurfacePtr(TextRuns::Blended(font, s, c)); }

// For a box of 100 and a line of 60 the left edge is 0 (LEFT), 40 (RIGHT) or 20 (centred).
int AlignedX(Text::Alignment a, int box, int w) {
  switch (a) {
    case Text::Alignment::LEFT:
      return 0;
    case Text::Alignment::RIGHT:
      return box - w;
    default:
      return (box - w) / 2;
  }
}

}  // namespace

int64_t Text::TotalRenderCount() { return g_total_renders; }
int64_t Text::TotalDeferredCount() { return g_total_deferred; }
void Text::SetFrameBudgetMs(double ms) { g_budget.ms = ms; }
double Text::frameBudgetMs() { return g_budget.ms; }
void Text::SetBudgetClock(std::function<double()> clock) { g_budget.clock = std::move(clock); }

void Text::SetLocaliser(Localiser localiser) { g_localiser = std::move(localiser); }

std::string Text::Localise(const std::string& text) { return g_localiser ? g_localiser(text) : text; }

int Text::PixelSize(float font_size, float k) { return int(std::lround(font_size * k)); }

// A positive width never rounds away: 0.4 units at k = 0.5 is 0.2 pixels and still gives 1.
int Text::OutlinePixels(float outline_width, float k) {
  return outline_width > 0 ? std::max(1, int(std::lround(outline_width * k))) : 0;
}

float Text::OutlineWidthOf(const nlohmann::json& o) {
  // "#rrggbb" (2 units wide), {"color": ..., "width": w} or [colour, width].
  if (o.is_string()) return 2.f;
  if (o.is_object()) return o.value("width", 2.f);
  if (o.is_array() && o.size() == 2 && o[0].is_string()) return o[1].get<float>();
  throw std::invalid_argument("outline must be a colour, {\"color\", \"width\"} or [colour, width]");
}

void Text::Relocalise(World& world) {
  if (!g_localiser) return;
  for (const auto& root : world.roots()) RelocaliseTree(*root);
}

void Text::Wrap(TTF_Font* font, const std::string& text, int max_width, std::vector<std::string>& out) {
  out.clear();
  size_t start = 0;
  // The <= lets the empty paragraph after a final line break count: "a\n" gives "a" and "", and an
  // empty text gives one empty line.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line, word;
    const std::string para = text.substr(start, end - start);
    for (size_t i = 0; i <= para.size(); ++i) {
      // The end of the paragraph acts as a last space and flushes the pending word. Empty words
      // are skipped, so runs of spaces shrink to one and leading spaces vanish.
      if (i == para.size() || para[i] == ' ') {
        if (!word.empty()) PlaceWord(font, word, max_width, line, out);
        word.clear();
      } else {
        word += para[i];
      }
    }
    out.push_back(line);
    start = end + 1;
  }
}

// Compares everything that is baked into the pixels. Alignment belongs here because lines are
// placed inside the texture; the label's own alpha does not, as it is applied when drawing. A new
// field that affects the pixels must be added both here and in Rasterise.
bool Text::Matches(const Renderer* r, int px, int opx, int wrap, uint32_t rgb, uint32_t orgba) const {
  return cache_.renderer == r->serial() && cache_.px == px && cache_.outline_px == opx && cache_.wrap_px == wrap &&
         cache_.rgb == rgb && cache_.outline_rgba == orgba && cache_.bold == bold &&
         cache_.alignment == alignment && cache_.text == text;
}

void Text::Rasterise(Renderer& r, int px, int opx, int wrap, uint32_t rgb, uint32_t orgba) {
  FrameProfile::Scope timing(FrameProfile::TEXT, text);
  // The key is stored before anything can return early. An empty or failed result thus counts as
  // current, and Draw does not try again every frame.
  cache_.renderer = r.serial();
  cache_.text = text;
  cache_.px = px;
  cache_.outline_px = opx;
  cache_.wrap_px = wrap;
  cache_.rgb = rgb;
  cache_.outline_rgba = orgba;
  cache_.bold = bold;
  cache_.alignment = alignment;
  cache_.texture.reset();
  cache_.w = cache_.h = cache_.lines = 0;
  ++render_count_;
  ++g_total_renders;

  TTF_Font* font = Font::Get(bold, px);
  TTF_Font* outline = opx > 0 ? Font::Get(bold, px, opx) : nullptr;
  if (font == nullptr || text.empty()) return;
  std::vector<std::string> lines;
  Wrap(font, text, wrap, lines);
  cache_.lines = int(lines.size());
  Font::NoteDrawn(font, text);
  Font::NoteDrawn(outline, text);

  int skip = TTF_FontLineSkip(font), height = TTF_FontHeight(font);
  int widest = 0;
  bool mixed = false;
  for (const auto& l : lines) {
    widest = std::max(widest, Width(font, l));
    mixed = mixed || TextRuns::NeedsFallback(font, l);
  }
  // One line with fallback characters widens the spacing of all lines, so the taller glyphs have
  // room.
  if (TTF_Font* cjk = mixed ? Font::FallbackFor(font) : nullptr) {
    skip = std::max(skip, TTF_FontLineSkip(cjk));
    height = std::max(height, TTF_FontHeight(cjk));
  }
  // The last line needs its full height, the others only the skip: 3 lines with skip 30, height 32
  // and a 2 pixel outline give 2 * 30 + 32 + 4 = 96.
  const int w = widest + 2 * opx, h = (int(lines.size()) - 1) * skip + height + 2 * opx;
  if (widest <= 0 || h <= 0) return;
  SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!out) return;
  // Transparent but already of the bottom layer's colour, so blending onto it keeps the
  // glyph edges their own colour instead of darkening them.
  const SDL_Color base = Unpack(outline ? orgba : rgb);
  SDL_FillRect(out.get(), nullptr, SDL_MapRGBA(out->format, base.r, base.g, base.b, 0));
  const SDL_Color fill = Unpack(rgb);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int y = int(i) * skip;
    if (TextRuns::NeedsFallback(font, lines[i])) {
      // Lines with characters the house font lacks are drawn run by run (ring included).
      SurfacePtr runs(TextRuns::Render(font, outline, opx, lines[i], fill, Unpack(orgba)));
      if (!runs) continue;
      // The run surface already includes the outline margin, so the margin is taken off for
      // aligning and, unlike below, not added to the position.
      SDL_Rect at{AlignedX(alignment, widest, runs->w - 2 * opx), y, 0, 0};
      SDL_BlitSurface(runs.get(), nullptr, out.get(), &at);
      continue;
    }
    SurfacePtr glyphs = RenderLine(font, lines[i], fill);
    if (!glyphs) continue;
    const int x = AlignedX(alignment, widest, glyphs->w);
    if (outline) {
      // The ring goes down first so that the fill covers its inner part.
      if (SurfacePtr ring = RenderLine(outline, lines[i], Unpack(orgba))) {
        // The outline glyphs are 2·opx larger; centre them on the fill.
        SDL_Rect at{x + opx - (ring->w - glyphs->w) / 2, y + opx - (ring->h - glyphs->h) / 2, 0, 0};
        SDL_BlitSurface(ring.get(), nullptr, out.get(), &at);
      }
    }
    SDL_Rect at{x + opx, y + opx, 0, 0};
    SDL_BlitSurface(glyphs.get(), nullptr, out.get(), &at);
  }
  cache_.texture = r.Upload(out.get(), TextureKind::TEXT);
  if (cache_.texture) {
    cache_.w = w;
    cache_.h = h;
  }
}

void Text::Draw(UiPainter& painter, const UiNode& at) {
  const float alpha = color.a * at.alpha;
  if (alpha <= 0.f || text.empty()) return;
  Renderer& r = painter.renderer();
  // Nothing to see on a backend that draws nothing: skip the rasterising too.
  if (!r.Draws()) return;
  const float k = painter.scale();
  const int px = PixelSize(fontSize, k);
  if (px < 1) return;
  const int opx = OutlinePixels(outlineWidth, k);
  const Rect box = at.LocalRect();
  // Rounded down, so a wrapped line is not allowed a pixel more than the box has.
  const int wrap = int(std::floor(box.w * k));
  // Without an outline its colour is keyed as 0, so changing it then causes no new rasterising.
  const uint32_t rgb = Pack(color, false), orgba = opx > 0 ? Pack(outlineColor, true) : 0;
  if (!Matches(&r, px, opx, wrap, rgb, orgba)) {
    if (MayRasterise()) {
      const double t0 = BudgetNow();
      Rasterise(r, px, opx, wrap, rgb, orgba);
      g_budget.spent += BudgetNow() - t0;
    } else {
      // Counts each Draw that had to wait, so one label waiting three frames adds at least three.
      ++g_total_deferred;
      // The last texture stands in; one of another renderer is gone with it.
      if (cache_.renderer != r.serial()) return;
    }
  }
  if (!cache_.texture) return;

  // Back from pixels to canvas units, using the size of the texture at hand, which may be an older
  // one while the label waits.
  const float w = cache_.w / k, h = cache_.h / k, o = cache_.outline_px / k;
  float x = box.x + (box.w - w) * 0.5f;
  // The outline margin hangs outside the box, so the letters and not their ring line up with the
  // edge.
  if (alignment == Alignment::LEFT) x = box.x - o;
  if (alignment == Alignment::RIGHT) x = box.x + box.w - w + o;
  const Rect local{x, box.y + (box.h - h) * 0.5f, w, h};
  // The colours are already in the texture, so the tint is white and carries only the alpha.
  painter.DrawLocal(*cache_.texture, nullptr, local, at.xf, {1, 1, 1, alpha});
}

void Text::Load(const nlohmann::json& f, TemplateContext& ctx) {
  if (f.contains("text")) text = f["text"].get<std::string>();
  // Runs even when the template gives no text, so a text set earlier is passed through as well.
  if (g_localiser) text = g_localiser(text);
  fontSize = f.value("fontSize", fontSize);
  if (f.contains("color")) color = TemplateContext::ToColor(f["color"]);
  bold = f.value("bold", bold);
  raycastTarget = f.value("raycastTarget", raycastTarget);
  if (f.contains("align")) {
    const std::string a = f["align"].get<std::string>();
    if (strcasecmp(a.c_str(), "LEFT") == 0)
      alignment = Alignment::LEFT;
    else if (strcasecmp(a.c_str(), "CENTER") == 0)
      alignment = Alignment::CENTER;
    else if (strcasecmp(a.c_str(), "RIGHT") == 0)
      alignment = Alignment::RIGHT;
    else
      throw std::invalid_argument("unknown align \"" + a + "\" (LEFT, CENTER, RIGHT)");
  }
  if (f.contains("outline")) {
    const auto& o = f["outline"];
    outlineWidth = OutlineWidthOf(o);
    if (o.is_string()) outlineColor = TemplateContext::ToColor(o);
    else if (o.is_object() && o.contains("color")) outlineColor = TemplateContext::ToColor(o["color"]);
    else if (o.is_array()) outlineColor = TemplateContext::ToColor(o[0]);
  }
}

}  // namespace engine

DELVORA_COMPONENT(engine::Text, "Text")

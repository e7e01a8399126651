#include "engine/ui/GlyphWarmer.h"

#include <SDL.h>
#include <nlohmann/json.hpp>

#include <exception>
#include <set>

#include "engine/FrameProfile.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextRuns.h"

namespace engine {
namespace {

// Deeper than any template nests; a cycle is refused when templates load, this is a backstop.
constexpr int kMaxDepth = 32;

// The first n code points of s.
std::string Head(const std::string& s, size_t n) {
  size_t i = 0;
  for (size_t k = 0; k < n && i < s.size(); ++k) TextRuns::Decode(s, i);
  return s.substr(0, i);
}

// s with each code point once, in order of first showing.
std::string Unique(const std::string& s) {
  std::set<uint32_t> seen;
  std::string out;
  for (size_t i = 0; i < s.size();) {
    const size_t start = i;
    if (seen.insert(TextRuns::Decode(s, i)).second) out.append(s, start, i - start);
  }
  return out;
}

}  // namespace

void GlyphWarmer::Add(const Template& t) { AddNode(t.json(), Canvas::PixelScale(), 0); }

void GlyphWarmer::AddNode(const nlohmann::json& node, float k, int depth) {
  if (!node.is_object() || depth > kMaxDepth) return;
  if (const auto ref = node.find("template"); ref != node.end() && ref->is_string())
    if (auto t = Resources::LoadTemplate(ref->get<std::string>())) AddNode(t->json(), k, depth + 1);
  if (const auto comps = node.find("components"); comps != node.end() && comps->is_array()) {
    for (const auto& c : *comps) {
      if (!c.is_object() || c.value("type", std::string()) != "Text") continue;
      // A broken field was reported when the template loaded; here it only warms nothing.
      try {
        const float size = c.value("fontSize", Text().fontSize);
        const float outline = c.contains("outline") ? Text::OutlineWidthOf(c["outline"]) : 0.f;
        const std::string text = c.contains("text") ? c["text"].get<std::string>() : std::string();
        Add(c.value("bold", true), size, outline, Text::Localise(text), k);
      } catch (const std::exception&) {
      }
    }
  }
  if (const auto kids = node.find("children"); kids != node.end() && kids->is_array())
    for (const auto& child : *kids) AddNode(child, k, depth + 1);
}

void GlyphWarmer::Add(bool bold, float font_size, float outline_width, const std::string& text, float k) {
  const int px = Text::PixelSize(font_size, k);
  if (px < 1) return;
  queue_.push_back({bold, px, Text::OutlinePixels(outline_width, k), text + kCommon});
}

bool GlyphWarmer::Run(double ms) {
  auto now = [this] { return clock_ ? clock_() : FrameProfile::NowMs(); };
  const double start = now();
  bool first = true;
  while (!queue_.empty() && (first || now() - start < ms)) {
    Job& job = queue_.front();
    TTF_Font* fill = Font::Get(job.bold, job.px);
    TTF_Font* ring = job.opx > 0 ? Font::Get(job.bold, job.px, job.opx) : nullptr;
    // What either font has not drawn yet, a chunk at a time; the rest waits for the next turn.
    std::string todo = fill ? Font::Undrawn(fill, job.text) : std::string();
    if (ring) todo = Unique(todo + Font::Undrawn(ring, job.text));
    if (todo.empty() || fill == nullptr) {
      queue_.pop_front();
      continue;
    }
    first = false;
    const std::string chunk = Head(todo, kChunk);
    FrameProfile::Scope timing(FrameProfile::TEXT);
    SDL_FreeSurface(TextRuns::Render(fill, ring, job.opx, chunk, {255, 255, 255, 255}, {0, 0, 0, 255}));
    Font::NoteDrawn(fill, chunk);
    Font::NoteDrawn(ring, chunk);
  }
  return queue_.empty();
}

}  // namespace engine

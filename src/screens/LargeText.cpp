/*
 * Resizes the labels of the listed panels each time one is shown, following
 * PlayerOptions::largeText. SideScreens receives the show event and calls Apply, which gathers the
 * active pieces and texts once and then takes each text in turn: its recorded size is restored,
 * and larger ones are tried against its own rectangle (Fits) and its neighbours (Crowded). The
 * recorded sizes sit in one static map, so a label must still have its own size when Apply first
 * meets it.
 */
#include "screens/LargeText.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "data/PlayerOptions.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextRuns.h"
#include "framework/PanelBase.h"
#include "framework/PanelObserver.h"

namespace {

// Matched exactly against the panel node's name. Only the follower consults this list; Apply works
// on whatever panel it is given.
constexpr const char* kSideScreens[] = {"OptionPanel",   "AccessPanel",     "StatsPanel",   "CollectionPanel",
                                        "ShopPanel",     "TreasureChestPanel", "TurntablePanel", "DollarPanel",
                                        "EvaluationPanel", "GetDollarPanel", "NewFishPanel"};

// Each text's own size, kept while it lives.
struct Base {
  // Goes false when the text is destroyed, which tells a dead entry from a live one at the same
  // address.
  engine::Ref<engine::Component> alive;
  float size = 0;
};
std::map<const engine::Text*, Base>& Bases() {
  static std::map<const engine::Text*, Base> bases;
  return bases;
}

float BaseSize(engine::Text& t) {
  auto& bases = Bases();
  auto it = bases.find(&t);
  // A new text can be allocated where a destroyed one was, so a dead entry is overwritten;
  // otherwise the new text would inherit the old one's size.
  if (it == bases.end() || !it->second.alive) it = bases.insert_or_assign(&t, Base{engine::Ref<engine::Component>(&t), t.fontSize}).first;
  return it->second.size;
}

// What is drawn on the panel: a text may grow only where no other piece half covers its box.
struct Piece {
  const engine::Node* node;
  engine::Rect rect;
};

void Collect(engine::Node& n, std::vector<Piece>& out, std::vector<engine::Text*>& texts) {
  // Hidden branches are left out, so they neither crowd a label nor get resized; a label activated
  // later keeps its size until the next Apply.
  if (!n.activeInHierarchy()) return;
  if (n.GetComponent<engine::Graphic>())
    if (auto* rt = n.GetComponent<engine::RectTransform>()) out.push_back({&n, rt->WorldRect()});
  if (auto* t = n.GetComponent<engine::Text>()) texts.push_back(t);
  for (int i = 0; i < n.ChildCount(); ++i) Collect(*n.GetChild(i), out, texts);
}

bool Inside(const engine::Rect& a, const engine::Rect& b) {
  return a.x >= b.x && a.y >= b.y && a.x + a.w <= b.x + b.w && a.y + a.h <= b.y + b.h;
}
bool Overlap(const engine::Rect& a, const engine::Rect& b) {
  // The comparisons are strict, so boxes that merely share an edge do not overlap.
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Where the glyphs at this size land on the canvas: a label often fills only part of its
// rectangle (centred vertically, placed by its alignment across), and only that part can meet
// its neighbours.
engine::Rect DrawnBox(const engine::Text& t, float size) {
  const engine::Rect world = t.node()->GetComponent<engine::RectTransform>()->WorldRect();
  const auto glyphs = LargeText::Measure(t, size);
  const engine::Rect local = t.node()->GetComponent<engine::RectTransform>()->rect();
  if (!glyphs || local.w <= 0 || local.h <= 0) return world;
  // The glyph size is in local units, so its share of the local width is applied to the world
  // width: glyphs of 150 in a local width of 200 fill 75 of a world width of 100.
  const float w = world.w * std::min(1.f, glyphs->x / local.w);
  const float h = world.h * std::min(1.f, glyphs->y / local.h);
  float x = world.x + (world.w - w) * 0.5f;
  if (t.alignment == engine::Text::Alignment::LEFT) x = world.x;
  if (t.alignment == engine::Text::Alignment::RIGHT) x = world.x + world.w - w;
  return {x, world.y + (world.h - h) * 0.5f, w, h};
}

// Another piece crosses the text's glyphs without holding them (a background holds them).
bool Crowded(const engine::Text& t, float size, const std::vector<Piece>& pieces) {
  const engine::Node* self = t.node();
  const engine::Rect box = DrawnBox(t, size);
  for (const Piece& p : pieces) {
    if (p.node == self || !Overlap(box, p.rect) || Inside(box, p.rect)) continue;
    return true;
  }
  return false;
}

void Walk(engine::Node& panel, bool on) {
  std::vector<Piece> pieces;
  std::vector<engine::Text*> texts;
  Collect(panel, pieces, texts);
  for (engine::Text* t : texts) {
    const float base = BaseSize(*t);
    // Restoring first undoes growth when the option is off and keeps repeated shows from
    // compounding: 30 grows to 36 each time, not to 36 and then 43.
    t->fontSize = base;
    if (!on) continue;
    // The larger step where it has room, else the smaller one.
    for (float growth : {LargeText::kGrowth, LargeText::kSmallGrowth}) {
      const float grown = std::round(base * growth);
      // A step that rounds back to the base is skipped, as 4 at 1.1 gives 4. Fits must come before
      // Crowded: it fails without a RectTransform, which DrawnBox uses unchecked.
      if (grown > base && LargeText::Fits(*t, grown) && !Crowded(*t, grown, pieces)) {
        t->fontSize = grown;
        break;
      }
    }
  }
}

class SideScreens final : public Pebblekit::PanelObserver {
  void Shown(Pebblekit::PanelBase& panel) override {
    if (LargeText::IsSideScreen(panel.node()->name())) LargeText::Apply(panel.node(), PlayerOptions::largeText);
  }
};

}  // namespace

Pebblekit::PanelObserver& LargeText::Follower() {
  static SideScreens follower;
  return follower;
}

void LargeText::Apply(engine::Node* panel, bool on) {
  if (panel) Walk(*panel, on);
}

bool LargeText::IsSideScreen(const std::string& panel) {
  return std::find(std::begin(kSideScreens), std::end(kSideScreens), panel) != std::end(kSideScreens);
}

std::optional<engine::Vec2> LargeText::Measure(const engine::Text& text, float size) {
  const auto* rt = text.node()->GetComponent<engine::RectTransform>();
  TTF_Font* font = engine::Font::Get(text.bold, static_cast<int>(std::lround(size)));
  if (rt == nullptr || font == nullptr) return std::nullopt;
  std::vector<std::string> lines;
  engine::Text::Wrap(font, text.text, static_cast<int>(rt->rect().w), lines);
  int widest = 0;
  for (const auto& l : lines) widest = std::max(widest, engine::TextRuns::Width(font, l));
  // The last line counts its full height and each earlier one the line skip: three lines with a
  // skip of 40 and a height of 38 take 118.
  const int height = (static_cast<int>(lines.size()) - 1) * TTF_FontLineSkip(font) + TTF_FontHeight(font);
  return engine::Vec2{static_cast<float>(widest), static_cast<float>(height)};
}

bool LargeText::Fits(const engine::Text& text, float size) {
  const auto glyphs = Measure(text, size);
  // A text that cannot be measured counts as not fitting, so Walk leaves it at its own size.
  if (!glyphs) return false;
  const engine::Rect box = text.node()->GetComponent<engine::RectTransform>()->rect();
  return glyphs->x <= box.w && glyphs->y <= box.h;
}

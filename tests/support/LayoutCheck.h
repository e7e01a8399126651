#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {
class Node;
}  // namespace engine

namespace support {

class Harness;

// What a screen looks like to the layout check: every shown text, button and picture as it is
// laid out for one output size, read from the node tree after a real draw.
struct LayoutItem {
  enum class Kind { TEXT, BUTTON, IMAGE };
  Kind kind = Kind::TEXT;
  const engine::Node* node = nullptr;
  // Node path below the canvas ("UIManager/StartPanel/tap_hint/Text").
  std::string path;
  // Texts: the string shown.
  std::string text;
  // Canvas units, origin top-left, y down. Texts: the box of the drawn glyphs (not the node's
  // rectangle, which a label may overflow or only partly fill); others: the node's rectangle.
  // The corners follow the node's rotation; rect bounds them.
  engine::Vec2 corners[4];
  engine::Rect rect;
  // Texts: the glyph size in output pixels of the window checked, scales included.
  float px = 0;
  // Pictures: a label's background (a bubble, a plate): it has a text below it.
  bool backs_text = false;
  // The panel (or other child of the canvas) the item belongs to.
  const engine::Node* layer = nullptr;
};

// An overlap that is there by design, between items whose paths end with these patterns
// ("*" matches any run of characters within one path element and across "/").
struct AllowedOverlap {
  std::string a, b;
  std::string why;
};

// An item that may be cut by the screen's edge by design (a strip that scrolls in from the side).
struct AllowedCut {
  std::string path;
  std::string why;
};

struct LayoutRules {
  // The smallest legible text in output pixels of the window checked (see LayoutCheck.cpp).
  float min_text_px = 14.f;
  std::vector<AllowedOverlap> allowed;
  std::vector<AllowedCut> cut;
};

// The house rules: the legibility floor and the overlaps the layouts mean to have.
const LayoutRules& DefaultLayoutRules();

// The shapes of window the game is checked in: phones 540 wide, and a 3:4 window as tall as the
// 9:16 one.
struct Aspect {
  const char* name;
  int width, height;
};
inline constexpr Aspect kLayoutAspects[] = {
    {"9x16", 540, 960}, {"9x19.5", 540, 1170}, {"9x21", 540, 1260}, {"3x4", 720, 960}};

// Draws one frame of the harness's world with an offscreen software renderer of the given
// size (the harness's own renderer is put back after; nothing steps) and lists what is on it.
// Items under a later full-screen dimming or opaque picture are left out: they are covered.
// When png is given the frame is also written there.
std::vector<LayoutItem> CollectLayout(Harness& h, int width, int height, const std::filesystem::path& png = {});

// The faults of a laid-out screen, one readable line each, empty when it is clean:
// - two texts, two buttons, or a text and a button that is not its own, overlapping;
// - a picture of one panel over a text or button of another (something showing through);
// - a label's background, or a picture hiding most of a text, drawn over it in the same panel;
// - a text or button cut by the screen's edge (one wholly outside is parked, not shown);
// - a text below the legible size.
// A text or button inside a button (its label, a badge on it) may overlap that button; the keys'
// focus frame may lie over what it rings, and must not be cut by the edge.
std::vector<std::string> CheckLayout(const std::vector<LayoutItem>& items, engine::Vec2 canvas_size,
                                     const LayoutRules& rules = DefaultLayoutRules());

// CollectLayout then CheckLayout for one aspect.
std::vector<std::string> CheckScreen(Harness& h, const Aspect& aspect, const LayoutRules& rules = DefaultLayoutRules(),
                                     const std::filesystem::path& png = {});

}  // namespace support

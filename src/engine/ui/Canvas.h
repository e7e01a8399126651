#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class RectTransform;

// The root of a UI tree. The canvas is 1080 units wide and as tall as the output's aspect
// makes it; its node sits at the canvas centre so that UI world positions are canvas
// positions (origin bottom-left, y up), the same space Input reports in. Adds a
// RectTransform to its node when there is none.
//
// Layouts are made for a phone, at least 1920 units tall. On a wider output (3:4) the root
// lays its children out in a rectangle that tall, and as much wider as the aspect makes it,
// and is scaled down to the canvas: the whole screen shrinks evenly instead of its top and
// bottom bars sliding over the middle.
class Canvas : public Component {
 public:
  static constexpr float kWidth = 1080.f;
  // The shortest layout height the screens are made for (9:16).
  static constexpr float kLayoutMinHeight = 1920.f;

  // The output size in pixels every canvas lays out for (set by the UI draw pass each frame).
  static void SetOutputSize(int width, int height);
  static Vec2 OutputSize();
  // Canvas size for the current output: {1080, 1080 × height / width}.
  static Vec2 Size();
  // Output pixels per canvas unit.
  static float PixelScale();
  // Scale of the root's layout rectangle onto the canvas: 1 from 9:16 up, below 1 on wider outputs
  // (and while a top band is kept).
  static float LayoutScale();
  // The root's layout rectangle: the canvas below the top band, divided by LayoutScale.
  static Vec2 LayoutSize();
  // A band across the top of the canvas, in canvas units, kept free for a notice that must hide
  // nothing (the save strip): the root canvases lay out in the rest, shrunk evenly once that is
  // shorter than the layout height, as on a wider output. 0 (none) by default.
  static void SetTopBand(float units);
  static float TopBand();

  // A root canvas that lays out over the whole canvas, band included (the notice in the band).
  bool overTopBand = false;
  // This root canvas's layout: its rectangle's size, its scale onto the canvas, and its centre
  // from the canvas centre (below it by half the band, unless overTopBand).
  Vec2 layoutSize() const;
  float layoutScale() const;
  Vec2 layoutOffset() const;

  Vec2 size() const { return Size(); }
  // The outermost canvas above (or on) the node; nullptr outside any canvas.
  static Canvas* RootOf(const Node* node);
  // True when no canvas encloses this one.
  bool isRootCanvas() const;
  // The live canvases of a world in hierarchy order (outermost ones only).
  static void RootCanvases(const World& world, std::vector<Canvas*>& out);

  // Applies the canvas size to the root node's rectangle and position.
  void Fit();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  RectTransform* rt_ = nullptr;
};

}  // namespace engine

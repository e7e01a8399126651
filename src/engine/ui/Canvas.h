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
class Canvas : public Component {
 public:
  static constexpr float kWidth = 1080.f;

  // The output size in pixels every canvas lays out for (set by the UI draw pass each frame).
  static void SetOutputSize(int width, int height);
  static Vec2 OutputSize();
  // Canvas size for the current output: {1080, 1080 × height / width}.
  static Vec2 Size();
  // Output pixels per canvas unit.
  static float PixelScale();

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

#pragma once

#include "engine/Node.h"

// The keys' focus frame: rounded gold corners and edges on the panels' ink, drawn over every
// screen around a node's rectangle as it is this frame (a growing or pulsing button included).
// It never takes a tap.
class FocusFrame {
 public:
  static constexpr const char* kName = "HostFocus";
  // Canvas units between the node's rectangle and the frame's inner edge.
  static constexpr float kMargin = 4.f;

  FocusFrame() = default;
  ~FocusFrame();
  FocusFrame(const FocusFrame&) = delete;
  FocusFrame& operator=(const FocusFrame&) = delete;

  // Around around, on top of every other screen; null hides it.
  void Show(engine::Node* around);
  bool shown() const { return bool(root_); }
  engine::Node* root() const { return root_.get(); }

 private:
  void Build();

  engine::Ref<engine::Node> root_;
};

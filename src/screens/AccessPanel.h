#pragma once

#include "framework/PanelBase.h"

namespace engine {
class Image;
}  // namespace engine

// The accessibility switches, opened from the options: reduced motion, colour-blind-safe items
// and larger text on the side screens. Each is stored at once and takes effect at once.
class AccessPanel : public Pebblekit::PanelBase {
 public:
  engine::Node* bg = nullptr;

  void InitPanel() override;
  // Every show: the switches are shown afresh and the content grows (or fades) in.
  void OnEnable() override;
  // Every hide: the content is put back to nothing at once.
  void OnDisable() override;
  void ShowSwitches();

 private:
  void Close();

  engine::Image* dim_ = nullptr;
};

#pragma once

#include "engine/Seam.h"

namespace Pebblekit {

class PanelBase;

// Told of every panel a switch of the navigator shows (the larger text follows it there).
// The start-up wires one; unwired, nobody is told.
class PanelObserver : public engine::Seam<PanelObserver> {
 public:
  virtual ~PanelObserver() = default;
  // Called as the panel becomes current (it is active by then).
  virtual void Shown(PanelBase& panel) {}
};

}  // namespace Pebblekit

#pragma once

#include <string>

#include "engine/Seam.h"

namespace Pebblekit {

// Where the panels' button presses send their sound ("Ui1"). The start-up wires the audio
// manager's; unwired, a press is silent.
class PanelSounds : public engine::Seam<PanelSounds> {
 public:
  virtual ~PanelSounds() = default;
  // Called as a bound button's press animation starts.
  virtual void Play(const std::string& name) {}
};

}  // namespace Pebblekit

#pragma once

#include "engine/Seam.h"

// What the profile tells the game scene when a rule of its own changes play: the cash event
// opened. The start-up wires the game controller's; unwired (no scene), nobody is told.
class ProfileEvents : public engine::Seam<ProfileEvents> {
 public:
  virtual ~ProfileEvents() = default;
  // The cash event opened, its marker saved.
  virtual void DollarOpened() {}
};

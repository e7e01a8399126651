#pragma once

#include <string>

#include "engine/Seam.h"

// Where the profile sends its own analytics events ("open_dallor_1"). The start-up wires the
// ads bridge's; unwired, they go nowhere.
class ProfileAnalytics : public engine::Seam<ProfileAnalytics> {
 public:
  virtual ~ProfileAnalytics() = default;
  virtual void Event(const std::string& name) {}
};

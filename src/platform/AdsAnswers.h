#pragma once

#include "engine/Seam.h"

// Told how every desktop ad closed (the player's answer, which a dig's recording keeps): the
// start-up wires the replay module's recorder; unwired, nobody is told.
class AdsAnswers : public engine::Seam<AdsAnswers> {
 public:
  virtual ~AdsAnswers() = default;
  // A video closed, watched to the end or not, or a page; before the host's answers go out.
  virtual void Answered(bool video, bool watched) {}
};

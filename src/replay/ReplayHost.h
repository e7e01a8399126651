#pragma once

#include "engine/Seam.h"

// What the replay module asks of the host the program runs with: a recording starts at a
// frame with no request open, and a playback answers the host's ads as the player once did.
// The start-up wires the ads bridge and network it runs with; unwired (unit tests), no request
// is ever open and there is no ad to answer.
class ReplayHost : public engine::Seam<ReplayHost> {
 public:
  virtual ~ReplayHost() = default;
  // True while the host has a request open (a video asked for and not answered yet).
  virtual bool HasOpenRequest() { return false; }
  // Closes the host ad on screen if it is of that kind, a video as watched or not; false when
  // no such ad is up.
  virtual bool AnswerAd(bool video, bool watched) { return false; }
};

#pragma once

#include "engine/Seam.h"
#include "replay/DigRecording.h"

// Plays a recording in a window of its own (the results' "watch again"): each shell launches
// it its own way and the start-up wires it. Unwired (a playback, unit tests), the results show
// no "watch again".
class ReplayLauncher : public engine::Seam<ReplayLauncher> {
 public:
  virtual ~ReplayLauncher() = default;
  // False when it could not be started.
  virtual bool Launch(const DigRecording& recording) { return false; }
};

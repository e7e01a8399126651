#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Seam.h"

namespace engine {
class World;
}

// What the game and its screens tell the replay module (every dig recorded, one played back
// frame for frame) and ask of it. The replay module implements it and the start-up wires it
// once; unwired, nothing is recorded and no dig can be watched again.
class DigReplay : public engine::Seam<DigReplay> {
 public:
  virtual ~DigReplay() = default;

  // The game scene started (its frames are watched from now on) / goes.
  virtual void SceneStarted(engine::World& world) {}
  virtual void SceneEnded() {}
  // The home screen starts a dig (in that frame).
  virtual void DigStarted() {}
  // The results counted the dig's haul; true when its recording was saved.
  virtual bool DigEnded(int32_t depth, const std::vector<int32_t>& normal, const std::vector<int32_t>& rare,
                        int64_t haul) {
    return false;
  }
  // A value a dig reads that lives only in memory (a counter of the home screen...): kept with
  // the frames before a dig and put back by a playback. Its owner untracks it before it goes.
  virtual void Track(const std::string& name, std::function<int64_t()> get, std::function<void(int64_t)> set) {}
  virtual void Untrack(const std::string& name) {}
  template <typename T>
  void TrackValue(const std::string& name, T& value) {
    Track(name, [&value] { return static_cast<int64_t>(value); }, [&value](int64_t v) { value = static_cast<T>(v); });
  }
  // The ground is about to lay its rows out from the random source.
  virtual void BeforeLayout() {}
  // The last saved dig can be played again in a window of its own, and playing it.
  virtual bool CanWatchAgain() { return false; }
  virtual void WatchAgain() {}
};

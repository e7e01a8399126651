#pragma once

#include "game/DigReplay.h"

// The replay module behind the game's DigReplay seam: the recorder, the playback's hold on
// the ground's layout, and "watch again" through the shell's ReplayLauncher.
class ReplayHooks final : public DigReplay {
 public:
  // The one the start-up wires.
  static ReplayHooks& Module();

  void SceneStarted(engine::World& world) override;
  void SceneEnded() override;
  void DigStarted() override;
  bool DigEnded(int32_t depth, const std::vector<int32_t>& normal, const std::vector<int32_t>& rare,
                int64_t haul) override;
  void Track(const std::string& name, std::function<int64_t()> get, std::function<void(int64_t)> set) override;
  void Untrack(const std::string& name) override;
  void BeforeLayout() override;
  bool CanWatchAgain() override;
  void WatchAgain() override;
};

#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "replay/DigRecording.h"

namespace engine {
class FakeClock;
class PrefStore;
class World;
}  // namespace engine

// Plays a recorded dig through the real scene, frame for frame: once the home screen is up it
// lays the ground out again from the recorded random state, puts the random source and the
// clock where the recording starts, then gives each frame its recorded step and input. When
// the results have counted the haul it compares depth, items and haul with the recording.
//
// The process must run on a copy of the recorded profile (ThrowawayStore): a playback changes
// coins, records and the album as the dig did.
class ReplayDriver {
 public:
  ReplayDriver(engine::World& world, DigRecording recording, std::FILE* out = stdout);
  ~ReplayDriver();
  ReplayDriver(const ReplayDriver&) = delete;
  ReplayDriver& operator=(const ReplayDriver&) = delete;

  // A store in memory holding the recorded profile.
  static std::shared_ptr<engine::PrefStore> ThrowawayStore(const DigRecording& recording);

  // Call once before every frame: the frame's time step (and its input, queued now).
  float NextStep();

  bool done() const { return stage_ == Stage::DONE; }
  bool passed() const { return done() && failure_.empty(); }
  const std::string& failure() const { return failure_; }
  // 0 when the playback ended as recorded, 1 otherwise.
  int ExitCode() const { return passed() ? 0 : 1; }
  // Frames played from the recording so far.
  int64_t frame() const { return frame_; }
  // Called once, when the playback is over.
  std::function<void()> on_done;

  static constexpr int kBootFrames = 60 * 120;
  // Frames allowed past the recording's end for the results to come.
  static constexpr int kOverrunFrames = 120;

 private:
  enum class Stage { BOOT, LAYOUT, PLAY, DONE };
  void Ended(int32_t depth, const std::vector<int32_t>& normal, const std::vector<int32_t>& rare, int64_t haul);
  void Finish(std::string failure);
  // What is on top, taking taps: 1 the home screen with nothing to decide, 2 the pop-up the
  // recording starts on, 0 anything else.
  int OnTop() const;
  bool HomeReady() const;
  void PressTowardsHome();
  // Longer than the home screen waits before it opens a pop-up (StartPanel::kOpenerDelay), and
  // than a pop-up takes to grow in.
  static constexpr int kSettleFrames = 30;
  // Frames the same OnTop() has held.
  int settled_ = 0;
  int settled_on_ = 0;

  engine::World& world_;
  DigRecording rec_;
  std::FILE* out_;
  Stage stage_ = Stage::BOOT;
  int waited_ = 0;
  bool laid_out_ = false;
  bool reported_ = false;
  int64_t frame_ = 0;
  // The recording's length, and where frame_ is in its run-length steps: each frame costs the
  // same however many runs there are.
  int64_t frames_ = 0;
  size_t step_run_ = 0;
  int64_t step_in_run_ = 0;
  float last_dt_ = 0;
  size_t next_event_ = 0;
  size_t next_ad_ = 0;
  std::shared_ptr<engine::FakeClock> clock_;
  std::string failure_;
};

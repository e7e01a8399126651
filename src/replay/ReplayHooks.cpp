/*
 * Forwards the game's replay calls to DigRecorder's static functions and turns a request to watch
 * again into loading the stored recording and passing it to the wired ReplayLauncher. The object
 * has no state of its own.
 */
#include "replay/ReplayHooks.h"

#include "replay/DigRecorder.h"
#include "replay/DigRecording.h"
#include "replay/ReplayLauncher.h"

ReplayHooks& ReplayHooks::Module() {
  static ReplayHooks hooks;
  return hooks;
}

void ReplayHooks::SceneStarted(engine::World& world) { DigRecorder::Install(world); }
void ReplayHooks::SceneEnded() { DigRecorder::Uninstall(); }
void ReplayHooks::DigStarted() { DigRecorder::OnDigStart(); }

bool ReplayHooks::DigEnded(int32_t depth, const std::vector<int32_t>& normal, const std::vector<int32_t>& rare,
                           int64_t haul) {
  return DigRecorder::OnDigEnd(depth, normal, rare, haul);
}

void ReplayHooks::Track(const std::string& name, std::function<int64_t()> get, std::function<void(int64_t)> set) {
  DigRecorder::Track(name, std::move(get), std::move(set));
}

void ReplayHooks::Untrack(const std::string& name) { DigRecorder::Untrack(name); }
void ReplayHooks::BeforeLayout() { DigRecorder::BeforeLayout(); }
bool ReplayHooks::CanWatchAgain() { return ReplayLauncher::Wired() != nullptr; }

void ReplayHooks::WatchAgain() {
  const auto rec = DigRecording::Load();
  // Does nothing when no recording loads or no launcher is wired. CanWatchAgain tests just the
  // launcher, so the recording still has to be checked here.
  if (rec && ReplayLauncher::Wired()) ReplayLauncher::Wired()->Launch(*rec);
}

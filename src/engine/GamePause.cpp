/*
 * Keeps the pause reasons as bits, and stops or restarts the world's time and the audio only when
 * the first reason arrives or the last one goes.
 */
#include "engine/GamePause.h"

#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/World.h"

namespace engine {

void GamePause::Set(bool paused, Reason why) {
  const unsigned before = reasons_;
  reasons_ = paused ? before | why : before & ~unsigned(why);
  if (reasons_ == before) return;
  if (why == FOCUS) world_.NotifyFocus(!paused);
  if ((before != 0) == (reasons_ != 0)) return;
  TimeState& t = world_.time();
  if (paused) {
    // Reached for the first reason only; saving again for a second would store 0 and leave time
    // stopped after resuming.
    saved_time_scale_ = t.timeScale;
    t.timeScale = 0;
    AudioSystem::Get().PauseAll();
  } else {
    t.timeScale = saved_time_scale_;
    AudioSystem::Get().ResumeAll();
  }
  Log::Info(paused ? (why == FOCUS ? "paused (focus lost)" : "paused") : "resumed");
}

}  // namespace engine

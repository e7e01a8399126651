/*
 * Forwards each static call to the current world's TimeState, looked up afresh every time; with no
 * current world the calls share one function-local fallback, so what is set there can still be
 * read back.
 */
#include "engine/Time.h"

#include "engine/World.h"

namespace engine {
namespace {
TimeState& T() {
  static TimeState detached;
  World* w = World::Current();
  return w ? w->time() : detached;
}
}  // namespace

float Time::deltaTime() { return T().deltaTime; }
float Time::unscaledDeltaTime() { return T().unscaledDeltaTime; }
float Time::timeScale() { return T().timeScale; }
void Time::SetTimeScale(float s) { T().timeScale = s < 0 ? 0 : s; }
double Time::time() { return T().time; }
double Time::unscaledTime() { return T().unscaledTime; }
long long Time::frameCount() { return T().frameCount; }
void Time::SetTargetFrameRate(int fps) { T().targetFrameRate = fps; }
int Time::targetFrameRate() { return T().targetFrameRate; }

}  // namespace engine

#pragma once

namespace engine {

// Game time of the running world, advanced once per frame by World::Step.
struct TimeState {
  float deltaTime = 0;          // scaled by timeScale
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  double time = 0;              // scaled seconds since the world began
  double unscaledTime = 0;
  long long frameCount = 0;
  int targetFrameRate = 60;
};

// Static access for game code, like the engine the game was written for.
struct Time {
  static float deltaTime();
  static float unscaledDeltaTime();
  static float timeScale();
  static void SetTimeScale(float s);
  static double time();
  static double unscaledTime();
  static long long frameCount();
  static void SetTargetFrameRate(int fps);
  static int targetFrameRate();
};

}  // namespace engine

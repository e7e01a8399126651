#pragma once

#include <memory>

#include "engine/Component.h"
#include "framework/AndroidTools.h"
#include "framework/SceneID.h"

namespace engine {
class Image;
class RenderSystem;
class SceneLoader;
}  // namespace engine

namespace Pebblekit {

// The gate scene's loading controller: shows the splash, runs the one-time initialisation and
// loads the game scene in the background, then switches to it and goes away.
class LoadingScene : public engine::Component {
 public:
  static inline SceneID sceneID = SceneID::GAMESCENE;
  // The one-time initialisation has finished; set only by InitGame.
  static inline bool isInit = false;
  // Of each frame behind the bar, the time given to drawing the labels' glyphs ahead: at
  // 1080x1920 a frame's fill alone takes some 20 ms, and a chunk can run past the slice.
  static constexpr double kGlyphSliceMs = 4.0;

  std::shared_ptr<engine::SceneLoader> async;
  // "ProgressBar": its fill is the loaded fraction.
  engine::Image* progressBar = nullptr;
  std::unique_ptr<AndroidTools> at;

  // Creation: 60 frames a second and the host's splash.
  void Awake() override;
  // First frame: the bar, survival across the switch, the loading routine, then InitGame.
  void Start() override;

  // The one-time data start-up (GameData::Init), once per process.
  static void InitGame();
  engine::Routine LoadScene();
  // Up to 100 sets the fill to value / 100; above 100 leaves it.
  void SetLoadingPercentage(int virtualProgress);

  // Tests: as at process start.
  static void ResetForTests() { isInit = false; sceneID = SceneID::GAMESCENE; }

 private:
  // The world sprites of the game scene and of what it spawns, at every camera scale it uses.
  static void PrewarmWorld(engine::RenderSystem& rs);
};

}  // namespace Pebblekit

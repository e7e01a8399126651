/*
 * Holds the steps that tests share when they boot the game: clearing process-wide state,
 * registering components, providing a data directory and waiting for the scene load. They act on
 * static state, so a boot in the same process would otherwise see what the one before it left.
 */
#include "support/BootCommon.h"

#include <unistd.h>

#include <chrono>

#include "data/LoadConfigData.h"
#include "data/PlayerDataManager.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"
#include "framework/FrameworkComponents.h"
#include "game/LoadingScene.h"
#include "game/DigComponents.h"
#include "game/GameComponents.h"
#include "game/DigReplay.h"
#include "replay/ReplayHooks.h"
#include "replay/ReplayLauncher.h"
#include "screens/ScreenComponents.h"
#include "services/ServiceComponents.h"
#include "start/StartUp.h"

namespace support {

void ResetGameState() {
  Pebblekit::LoadingScene::ResetForTests();
  PlayerDataManager::ResetForTests();
  LoadConfigData::ResetForTests();
  // Unhooks the launcher as well, so it keeps no wiring from the previous boot.
  ReplayLauncher::Wire(nullptr);
}

void SkipTutorial() { PlayerDataManager::teach_process = 9; }

void RegisterAllComponents() {
  // As the start-up wires them: every dig is recorded.
  StartUp::WireSeams();
  DigReplay::Wire(&ReplayHooks::Module());
  Pebblekit::RegisterFrameworkComponents();
  RegisterGameComponents();
  RegisterDigComponents();
  RegisterServiceComponents();
  RegisterScreenComponents();
}

std::filesystem::path FreshDataDir(const std::string& prefix) {
  static int count = 0;
  // With prefix "a-" in process 812 the first call gives "a-812-1" and the next "a-812-2".
  // Removing the directory afterwards is left to the caller.
  const auto dir = std::filesystem::temp_directory_path() /
                   (prefix + std::to_string(::getpid()) + "-" + std::to_string(++count));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

void SettleBackgroundLoad(engine::World& world) {
  engine::Node* gate = world.Find("GameGate");
  auto* loading = gate ? gate->GetComponent<Pebblekit::LoadingScene>() : nullptr;
  // Returns at once when no load has been started. The wait ends after 60 seconds at the latest,
  // without reporting whether the load finished.
  if (loading && loading->async) loading->async->WaitForBackground(std::chrono::seconds(60));
}

}  // namespace support

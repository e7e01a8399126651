#include "support/GameBoot.h"

#include <unistd.h>

#include "data/LoadConfigData.h"
#include "data/PlayerDataManager.h"
#include "engine/Resources.h"
#include "engine/SceneLoader.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "framework/FrameworkComponents.h"
#include "framework/LoadingScene.h"
#include "framework/UICenter.h"
#include "game/DigComponents.h"
#include "game/GameComponents.h"
#include "platform/DesktopHost.h"
#include "screens/ScreenComponents.h"
#include "services/AndroidHost.h"
#include "services/ServiceComponents.h"

namespace support {
namespace {
// Test programs run in parallel and heap addresses repeat between them: name each boot's data
// dir by the process and a count instead.
int NextBootNumber() {
  static int n = 0;
  return ++n;
}
}  // namespace
namespace {

void ResetGameState() {
  Pebblekit::LoadingScene::ResetForTests();
  PlayerDataManager::ResetForTests();
  LoadConfigData::ResetForTests();
}

}  // namespace

GameBoot::GameBoot(AdsNetwork::Mode ads, std::string install_source) {
  ResetGameState();
  Pebblekit::RegisterFrameworkComponents();
  RegisterGameComponents();
  RegisterDigComponents();
  RegisterServiceComponents();
  RegisterScreenComponents();
  data_dir_ = std::filesystem::temp_directory_path() /
              ("delvora-boot-" + std::to_string(::getpid()) + "-" + std::to_string(NextBootNumber()));
  std::filesystem::remove_all(data_dir_);
  std::filesystem::create_directories(data_dir_);
  host_ = std::make_shared<DesktopHost>(DesktopHost::Options{ads, std::move(install_source), data_dir_, nullptr});
  AndroidHost::Install(host_);
}

GameBoot::~GameBoot() {
  engine::Time::SetTimeScale(1);
  AndroidHost::Install(nullptr);
  ResetGameState();
  std::error_code ec;
  std::filesystem::remove_all(data_dir_, ec);
}

void GameBoot::SettleBackgroundLoad() {
  engine::Node* gate = h_.world().Find("GameGate");
  auto* loading = gate ? gate->GetComponent<Pebblekit::LoadingScene>() : nullptr;
  if (loading && loading->async) loading->async->WaitForBackground(std::chrono::seconds(60));
}

void GameBoot::StartGate() { engine::Resources::LoadTemplateOrThrow("scenes/gate")->Instantiate(nullptr); }

bool GameBoot::Boot(int max_frames) {
  StartGate();
  // The title registers as the scene wakes; the first frame of the scene and the gate's
  // departure come just after.
  engine::World& w = h_.world();
  return StepUntil(
      [&w] {
        return Pebblekit::UICenter::instance && Pebblekit::UICenter::instance->IsCurrent("LogoPanel") &&
               w.Find("GameGate") == nullptr;
      },
      max_frames);
}

}  // namespace support

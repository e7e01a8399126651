/*
 * Sets up the process-wide game state and a desktop host around a Harness, then runs the gate
 * scene until the title panel is current. The destructor undoes the process-wide parts while the
 * world is still alive, since members are destroyed after its body.
 */
#include "support/GameBoot.h"

#include "engine/Resources.h"
#include "engine/SceneLoader.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "game/LoadingScene.h"
#include "framework/UICenter.h"
#include "platform/DesktopHost.h"
#include "services/AndroidHost.h"
#include "support/BootCommon.h"

namespace support {

GameBoot::GameBoot(AdsNetwork::Mode ads, std::string install_source) {
  ResetGameState();
  RegisterAllComponents();
  data_dir_ = FreshDataDir("delvora-boot-");
  host_ = std::make_shared<DesktopHost>(DesktopHost::Options{ads, std::move(install_source), data_dir_, nullptr});
  AndroidHost::Install(host_);
}

GameBoot::~GameBoot() {
  engine::Time::SetTimeScale(1);
  AndroidHost::Install(nullptr);
  ResetGameState();
  // With an error code, remove_all reports a failed removal without throwing out of the
  // destructor.
  std::error_code ec;
  std::filesystem::remove_all(data_dir_, ec);
}

// The qualifier is needed: inside the class the bare name finds this member and hides the free
// function.
void GameBoot::SettleBackgroundLoad() { support::SettleBackgroundLoad(h_.world()); }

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

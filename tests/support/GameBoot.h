#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/AdsNetwork.h"
#include "support/Harness.h"

class DesktopHost;

namespace support {

// The real game from the gate scene, headless: every component type registered, the desktop
// host installed (no window) with the given ads mode and install source, the process-wide game
// state reset. Boot() steps until the title panel is on screen.
class GameBoot {
 public:
  explicit GameBoot(AdsNetwork::Mode ads = AdsNetwork::Mode::FILL, std::string install_source = "organic");
  ~GameBoot();

  Harness& h() { return h_; }
  // Lets a running background scene load finish (see BootCommon.h).
  void SettleBackgroundLoad();
  DesktopHost& host() { return *host_; }
  const std::filesystem::path& dataDir() const { return data_dir_; }

  // Instantiates the gate scene only.
  void StartGate();
  // StartGate, then frames until "LogoPanel" is current (false after max_frames).
  bool Boot(int max_frames = 900);
  // Frames until pred holds; false after max_frames.
  template <typename Pred>
  bool StepUntil(Pred pred, int max_frames) {
    for (int i = 0; i < max_frames; ++i) {
      if (pred()) return true;
      SettleBackgroundLoad();
      h_.Step();
    }
    return pred();
  }

 private:
  Harness h_;
  std::filesystem::path data_dir_;
  std::shared_ptr<DesktopHost> host_;
};

}  // namespace support

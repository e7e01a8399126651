/*
 * Drives the booted game through its own buttons and panels, from the title to the home screen and
 * on to the in-game screen. ToHome comes first, since the panels are reached through UICenter's
 * instance, and lookups before that give null or false.
 */
#include "support/DigScreens.h"

#include "engine/Node.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "framework/UICenter.h"
#include "screens/GamePanel.h"

namespace support {

DigScreens::DigScreens(AdsNetwork::Mode ads) : boot(ads) {}

bool DigScreens::IsCurrent(const std::string& name) const {
  return Pebblekit::UICenter::instance && Pebblekit::UICenter::instance->IsCurrent(name);
}

bool DigScreens::ToHome(int max_frames) {
  // The scene parses on a background thread; headless frames can outrun it on a cold cache.
  bool up = boot.Boot(max_frames);
  // Up to 100 further rounds of max_frames, ending as soon as the title is current. The click and
  // the wait for the home screen then get a separate max_frames.
  for (int i = 0; i < 100 && !up; ++i) up = StepUntil([this] { return IsCurrent("LogoPanel"); }, max_frames);
  if (!up) return false;
  engine::Node* start = boot.h().world().Find("GameManager/UIManager/LogoPanel/btn_start");
  if (start == nullptr) return false;
  auto* button = start->GetComponent<engine::Button>();
  if (button == nullptr || !button->SimulateClick()) return false;
  return StepUntil([this] { return IsCurrent("StartPanel"); }, max_frames);
}

GamePanel* DigScreens::OpenGamePanel() {
  if (Pebblekit::UICenter::instance == nullptr) return nullptr;
  Pebblekit::UICenter::instance->OpenPanel("GamePanel", Pebblekit::UIAnimType::ALPHA);
  return panel();
}

GamePanel* DigScreens::panel() const { return Pebblekit::UICenter::GetPanel<GamePanel>(); }

// Paths start at the panel's own node, so they work only while the panel exists.
engine::Node* DigScreens::Find(const std::string& path) const {
  GamePanel* p = panel();
  return p ? p->node()->Find(path) : nullptr;
}

bool DigScreens::Click(const std::string& path) {
  engine::Node* n = Find(path);
  auto* button = n ? n->GetComponent<engine::Button>() : nullptr;
  return button && button->SimulateClick();
}

}  // namespace support

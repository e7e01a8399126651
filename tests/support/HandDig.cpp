/*
 * Plays one dig through the real screens of a booted home, by injected key and taps. DigToResults
 * opens the game panel and hands over to SteerToResults, which ends once the count-up runs;
 * CollectAndGoHome carries on from there.
 */
#include "support/HandDig.h"

#include <SDL.h>

#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "framework/UICenter.h"
#include "game/GameManager.h"
#include "screens/GamePanel.h"
#include "screens/StartPanel.h"
#include "support/HomeBoot.h"

namespace support {

bool Shown(const engine::Node* n) { return n && n->activeInHierarchy(); }

bool DigToResults(HomeBoot& boot, const std::function<void()>& on_revive) {
  boot.Tap(kHomeFreeArea);
  if (!Pebblekit::UICenter::instance->IsCurrent("GamePanel")) return false;
  if (!boot.StepUntil([] { return GameManager::instance->isOnDig; }, 60 * 6)) return false;
  return SteerToResults(boot, on_revive);
}

bool SteerToResults(HomeBoot& boot, const std::function<void()>& on_revive) {
  GamePanel* p = Pebblekit::UICenter::GetPanel<GamePanel>();
  engine::Input::InjectKey(SDLK_DOWN, true);
  // The revive offer keeps the loop going even when the dig itself has stopped. The cap of 18000
  // rounds is 300 seconds of frames at 60 per second.
  for (int i = 0; i < 60 * 300 && (GameManager::instance->isOnDig || Shown(p->revive_panel)); ++i) {
    // When a callback is given, the close button is not tapped here, so the callback has to answer
    // the offer itself.
    if (Shown(p->revive_panel) && on_revive) on_revive();
    else if (Shown(p->revive_close)) boot.TapNode(p->revive_close);
    boot.h().Step();
  }
  engine::Input::InjectKey(SDLK_DOWN, false);
  // Either the count-up starts at once or a box comes first and holds it back until closed.
  if (!boot.StepUntil([p] { return p->results_running() || Shown(p->box_close); }, 60 * 10)) return false;
  if (Shown(p->box_close)) {
    boot.TapNode(p->box_close);
    if (!boot.StepUntil([p] { return p->results_running(); }, 60 * 3)) return false;
  }
  return true;
}

bool CollectAndGoHome(HomeBoot& boot) {
  GamePanel* p = Pebblekit::UICenter::GetPanel<GamePanel>();
  // The scale must be exactly 1, so a button at any other size is not tapped yet.
  if (!boot.StepUntil(
          [p] { return !p->results_running() && p->isClick && p->btn_normal_get->node()->localScale().x == 1.f; },
          60 * 60))
    return false;
  boot.TapNode(p->btn_normal_get->node());
  return boot.StepUntil(
      [p] {
        StartPanel* home = Pebblekit::UICenter::GetPanel<StartPanel>();
        return Pebblekit::UICenter::instance->IsCurrent("StartPanel") && !p->node()->activeSelf() && home->isClick &&
               !home->mark->activeSelf();
      },
      60 * 5);
}

}  // namespace support

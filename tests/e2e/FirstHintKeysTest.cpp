#include <SDL.h>
#include <gtest/gtest.h>

#include "data/PlayerDataManager.h"
#include "shell/KeyControls.h"
#include "engine/Input.h"
#include "engine/ui/Button.h"
#include "framework/UICenter.h"
#include "game/GameManager.h"
#include "screens/GamePanel.h"
#include "support/HandDig.h"
#include "support/HomeBoot.h"

namespace {

using PD = PlayerDataManager;
using support::Shown;

void Key(int sym, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = sym;
  engine::Input::HandleSdlEvent(e);
}

// The first dig of a fresh profile shows the first hint; a key stands for the touch that closes
// it, at the touch's own gate, with the desktop's own key handling on the game as in a window.
TEST(FirstHintKeysTest, ConfirmAndBackKeysCloseTheHintOnceItIsClickable) {
  // A pad's A and B arrive as Return and Escape.
  for (int key : {SDLK_RETURN, SDLK_KP_ENTER, SDLK_SPACE, SDLK_ESCAPE}) {
    SCOPED_TRACE(SDL_GetKeyName(key));
    support::HomeBoot boot;
    KeyControls controls(boot.h().world());
    ASSERT_TRUE(boot.BootToHome());
    ASSERT_EQ(PD::teach_process, 0);
    auto press = [&boot, key] {
      Key(key, true);
      boot.h().Step();
      Key(key, false);
      boot.h().Step(3);
    };
    boot.Tap(support::kHomeFreeArea);
    ASSERT_TRUE(Pebblekit::UICenter::instance->IsCurrent("GamePanel"));
    GamePanel* p = Pebblekit::UICenter::GetPanel<GamePanel>();
    engine::Node* hint = p->teach1->node();
    ASSERT_TRUE(boot.StepUntil([hint] { return Shown(hint); }, 60 * 8));
    ASSERT_FALSE(p->teach1->interactable);
    press();
    EXPECT_TRUE(Shown(hint)) << "not before it is clickable";
    EXPECT_EQ(PD::teach_process, 0);

    ASSERT_TRUE(boot.StepUntil([p] { return p->teach1->interactable; }, 60 * 8));
    press();
    EXPECT_FALSE(Shown(hint));
    EXPECT_EQ(PD::teach_process, 1);
    // The key closed the hint and nothing else: the dig goes on.
    EXPECT_TRUE(Pebblekit::UICenter::instance->IsCurrent("GamePanel"));
    EXPECT_TRUE(GameManager::instance->isOnDig);
    press();
    EXPECT_EQ(PD::teach_process, 1) << "one step per hint";
  }
}

}  // namespace

#include "screens/GamePanel.h"

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "data/PlayerDataManager.h"
#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/UICenter.h"
#include "game/GameManager.h"
#include "game/PlayerManager.h"
#include "support/DigScreens.h"

namespace {

using Pebblekit::PanelArgs;

// The real scene at the home screen with a profile past the tutorial, the in-game screen open.
class GamePanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(s.ToHome());
    PlayerDataManager::teach_process = 10;
  }
  GamePanel* Open() {
    GamePanel* p = s.OpenGamePanel();
    EXPECT_NE(p, nullptr);
    s.h().Step();
    return p;
  }
  engine::Vec3 Local(const std::string& path) {
    engine::Node* n = s.Find(path);
    EXPECT_NE(n, nullptr) << path;
    return n ? n->localPosition() : engine::Vec3{};
  }
  bool Active(const std::string& path) {
    engine::Node* n = s.Find(path);
    return n && n->activeSelf();
  }

  support::DigScreens s;
};

TEST_F(GamePanelTest, ShowResetsTheHudAndTheWheelStartsTheDig) {
  PlayerDataManager::coin = 12345;
  GamePanel* p = Open();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(s.IsCurrent("GamePanel"));
  EXPECT_EQ(p->coin_text->text, "12,345");
  EXPECT_FLOAT_EQ(p->coin_icon->localPosition().x, -22.f * 5 - 50);
  EXPECT_EQ(p->btn_dir->localPosition().y, p->dir_btn_orginal_pos.y - 570.f);
  EXPECT_FALSE(Active("Get"));
  EXPECT_FALSE(p->btn_multiple_get->node()->activeSelf());
  EXPECT_EQ(p->rare_process_list.size(), 8u);
  // The wheel: grows in after 0.3 s, spins 2 s, blinks 1 s, shrinks 0.3 s, then the dig starts.
  ASSERT_NE(GameManager::instance, nullptr);
  EXPECT_FALSE(GameManager::instance->isOnDig);
  s.Seconds(0.7f);
  EXPECT_TRUE(p->turntable->activeSelf());
  EXPECT_FALSE(p->isClick);
  ASSERT_TRUE(s.StepUntil([] { return GameManager::instance->isOnDig; }, 60 * 6));
  EXPECT_FALSE(p->turntable->activeSelf());
  EXPECT_TRUE(p->isClick);
  EXPECT_TRUE(p->game_process->activeSelf());
  EXPECT_NE(p->last_prize(), 0);
}

}  // namespace

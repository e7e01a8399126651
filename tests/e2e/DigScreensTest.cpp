#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <vector>

#include "data/ItemIds.h"
#include "data/PlayerDataManager.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/Tools.h"
#include "framework/UICenter.h"
#include "game/GameManager.h"
#include "game/PlayerManager.h"
#include "screens/GamePanel.h"
#include "support/DigScreens.h"

namespace {

// Whole digs through the real scene: the in-game screen opened from the home screen, the wheel,
// the dig, the box if one was found, the results, the plain collect and the way back home; then
// the profile against what the driller collected.
class DigScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(s.ToHome());
    PlayerDataManager::teach_process = 10;
    coins_before = PlayerDataManager::coin;
    ASSERT_EQ(PlayerDataManager::best_depth, 0);
    ASSERT_EQ(PlayerDataManager::best_coin, 0);
    for (uint8_t v : PlayerDataManager::normal_item_picture) ASSERT_EQ(v, 0);
    for (uint8_t v : PlayerDataManager::rare_item_picture) ASSERT_EQ(v, 0);
  }

  // From the open to the home screen; steer runs every frame of the dig. False on a stall.
  template <typename Steer>
  bool Dig(Steer steer) {
    p = s.OpenGamePanel();
    if (p == nullptr) return false;
    if (!s.StepUntil([] { return GameManager::instance->isOnDig; }, 60 * 6)) return false;
    for (int i = 0; i < 60 * 600 && GameManager::instance->isOnDig; ++i) {
      steer();
      s.h().Step();
    }
    if (GameManager::instance->isOnDig) return false;
    // The box, when the dig found one: closed without the video.
    if (!s.StepUntil([this] { return p->results_running() || p->get_box->activeSelf(); }, 60 * 10)) return false;
    if (p->get_box->activeSelf()) {
      saw_box = true;
      if (!s.StepUntil([this] { return p->box_close->activeSelf(); }, 60 * 3)) return false;
      if (!s.Click("get_box/btn_close")) return false;
      if (!s.StepUntil([this] { return p->results_running(); }, 60 * 3)) return false;
    }
    depth_shown = p->depth_text->text;
    if (!s.StepUntil([this] { return !p->results_running() && p->isClick && p->btn_normal_get->node()->localScale().x == 1.f; },
                     60 * 60))
      return false;
    coins_at_buttons = PlayerDataManager::coin;
    if (!s.Click("Get/btn_get")) return false;
    return s.StepUntil([this] { return s.IsCurrent("StartPanel") && !p->node()->activeSelf(); }, 60 * 5);
  }

  // The profile after one plain collect, against the driller's lists.
  void CheckProfile() {
    const PlayerManager& pm = *PlayerManager::instance;
    int64_t haul = 0;
    for (int32_t id : pm.normal_list) haul += GamePanel::ItemPrice(id, false);
    for (int32_t id : pm.rare_list) haul += GamePanel::ItemPrice(id, true);
    EXPECT_EQ(PlayerDataManager::coin, coins_before + haul);
    EXPECT_EQ(coins_at_buttons, coins_before + haul) << "credited before the buttons";
    EXPECT_EQ(PlayerDataManager::best_coin, haul);
    EXPECT_GT(PlayerDataManager::best_depth, 0);
    EXPECT_EQ(PlayerDataManager::best_depth % 10, 0);
    EXPECT_EQ(depth_shown, "Depth\n" + std::to_string(PlayerDataManager::best_depth) + "m");
    EXPECT_EQ(p->coin_text->text, Pebblekit::Tools::GetCoinString(PlayerDataManager::coin));
    // The album: exactly the items collected are registered.
    const std::set<int32_t> normal(pm.normal_list.begin(), pm.normal_list.end());
    const std::set<int32_t> rare(pm.rare_list.begin(), pm.rare_list.end());
    for (size_t i = 0; i < PlayerDataManager::normal_item_picture.size(); ++i)
      EXPECT_EQ(PlayerDataManager::normal_item_picture[i] != 0, normal.count(ItemIds::kFirstNormal + static_cast<int32_t>(i)) > 0) << i;
    for (size_t i = 0; i < PlayerDataManager::rare_item_picture.size(); ++i)
      EXPECT_EQ(PlayerDataManager::rare_item_picture[i] != 0, rare.count(ItemIds::kFirstRare + static_cast<int32_t>(i)) > 0) << i;
    EXPECT_EQ(PlayerDataManager::new_fish_count, static_cast<int32_t>(normal.size() + rare.size()));
    EXPECT_EQ(PlayerDataManager::level_coin_mutiple_progress, 1);
  }

  support::DigScreens s;
  GamePanel* p = nullptr;
  int64_t coins_before = 0;
  int64_t coins_at_buttons = 0;
  std::string depth_shown;
  bool saw_box = false;
};

TEST_F(DigScreensTest, AutomaticDigFromTheWheelToTheHomeScreen) {
  PlayerManager::instance->isAuto = true;
  const double game_start = engine::Time::time();
  const auto wall_start = std::chrono::steady_clock::now();
  ASSERT_TRUE(Dig([] {}));
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
  const double game = engine::Time::time() - game_start;
  std::printf("screens dig: %.1f s of game time in %.3f s wall (%.0fx)\n", game, wall, game / wall);
  EXPECT_FALSE(PlayerManager::instance->normal_list.empty() && PlayerManager::instance->rare_list.empty());
  CheckProfile();
}

TEST_F(DigScreensTest, ManualDigHeldDownByTheKeyboard) {
  // Hold "down" for the whole dig, as a player on the desktop would.
  engine::Input::InjectKey(SDLK_DOWN, true);
  ASSERT_TRUE(Dig([] {}));
  engine::Input::InjectKey(SDLK_DOWN, false);
  CheckProfile();
}

}  // namespace

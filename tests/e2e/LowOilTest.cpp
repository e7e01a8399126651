#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "data/PlayerDataManager.h"
#include "engine/Audio.h"
#include "engine/Tween.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "game/PlayerManager.h"
#include "screens/GamePanel.h"
#include "support/DigScreens.h"

namespace {

// The oil counter warns when a step leaves under a fifth of the dig's oil: one soft sound a
// dig, a pulse while the oil stays low (held still with reduced motion), a red figure.
class LowOilTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(s.ToHome());
    // After the profile's own options are read at start-up.
    engine::Tween::SetCalm(calm());
    PlayerDataManager::teach_process = 10;
    PlayerDataManager::isAudio = true;
    p = s.OpenGamePanel();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(s.StepUntil([] { return GameManager::instance->isOnDig && PlayerManager::instance->isMove; }, 60 * 9));
    engine::AudioSystem::Get().ClearPlayed();
  }
  void TearDown() override { engine::Tween::SetCalm(false); }
  bool calm() const { return GetParam(); }
  // One step down, to its end (or the dig's).
  void StepDown() {
    PlayerManager& pm = *PlayerManager::instance;
    pm.MoveToDown();
    ASSERT_TRUE(s.StepUntil(
        [&] { return pm.isMove || p->revive_panel->activeSelf() || !GameManager::instance->isOnDig; }, 60 * 3));
  }
  static int Warnings() {
    const auto& played = engine::AudioSystem::Get().Played();
    return int(std::count_if(played.begin(), played.end(), [](const auto& r) { return r.clip == "audio/oil_low"; }));
  }
  engine::Node* Counter() const { return p->game_oil->node()->parent(); }
  // The counter's largest scale over a second of frames.
  float PeakScale() {
    float peak = 0;
    for (int i = 0; i < 60; ++i) {
      s.h().Step();
      peak = std::max(peak, Counter()->localScale().x);
    }
    return peak;
  }

  support::DigScreens s;
  GamePanel* p = nullptr;
};

TEST_P(LowOilTest, WarnsOnceUnderAFifthOfTheDigsOil) {
  PlayerManager& pm = *PlayerManager::instance;
  const engine::Color normal = p->game_oil->color;
  pm.GAME_OIL = 10;
  pm.CURRENT_OIL = 3;
  pm.CURRENT_WEIGHT = 20;
  StepDown();  // 2 left: a fifth exactly, not under it
  EXPECT_EQ(pm.CURRENT_OIL, 2);
  EXPECT_EQ(Warnings(), 0);
  EXPECT_FLOAT_EQ(PeakScale(), 1.f);
  EXPECT_EQ(p->game_oil->color, normal);

  StepDown();  // 1 left
  EXPECT_EQ(Warnings(), 1);
  EXPECT_NE(p->game_oil->color, normal);
  if (calm())
    EXPECT_FLOAT_EQ(PeakScale(), 1.f) << "held still";
  else
    EXPECT_GT(PeakScale(), 1.1f) << "pulsing";

  StepDown();  // 0 left: the dig ends, and the warning is not sounded again
  EXPECT_EQ(pm.CURRENT_OIL, 0);
  EXPECT_EQ(Warnings(), 1);
  EXPECT_FALSE(GameManager::instance->isOnDig);
}

// A revive fills the oil above a fifth: the counter rests, and the warning is spent for the dig.
TEST_P(LowOilTest, ReviveCalmsTheCounterWithoutASecondWarning) {
  PlayerManager& pm = *PlayerManager::instance;
  PlayerDataManager::fish_line_length_level = 5;
  pm.isCanRevive = true;
  pm.GAME_OIL = 10;
  pm.CURRENT_OIL = 2;
  pm.CURRENT_WEIGHT = 20;
  StepDown();
  EXPECT_EQ(Warnings(), 1);
  pm.CURRENT_OIL = 0;
  pm.GameOver();
  ASSERT_TRUE(p->revive_panel->activeSelf());
  pm.Revive();
  EXPECT_EQ(pm.CURRENT_OIL, 5);
  EXPECT_FLOAT_EQ(PeakScale(), 1.f);
  pm.CURRENT_OIL = 2;
  pm.ShowGameProcess();
  EXPECT_EQ(Warnings(), 1) << "once a dig";
}

INSTANTIATE_TEST_SUITE_P(Motion, LowOilTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "reduced" : "full"; });

}  // namespace

#include <gtest/gtest.h>

#include <filesystem>

#include "data/PlayerDataManager.h"
#include "engine/ui/RectTransform.h"
#include "framework/UICenter.h"
#include "screens/StartPanel.h"
#include "support/HomeBoot.h"

namespace {

using PD = PlayerDataManager;

// Rendered at 540x960: the top bar hugs the top and the tracks the bottom of the canvas.
TEST(HomeLoopTest, HomeScreenDrawsItsBarsAtTheEdges) {
  support::HomeBoot boot({.backend = support::Harness::Backend::OFFSCREEN});
  ASSERT_TRUE(boot.BootToTitle());
  PD::teach_process = 9;
  PD::item_oil_up_count = 1;
  PD::item_golden_drill_count = 2;
  ASSERT_TRUE(boot.TitleToHome());
  boot.h().Step(30);
  const auto shot = std::filesystem::path(testing::TempDir()) / "home.png";
  ASSERT_TRUE(boot.h().SaveFrame(shot));
  const engine::Rect coin = boot.HomeNode("coin")->GetComponent<engine::RectTransform>()->WorldRect();
  const engine::Rect level = boot.HomeNode("Level")->GetComponent<engine::RectTransform>()->WorldRect();
  EXPECT_NEAR(coin.y, 96 - 50, 1);
  EXPECT_NEAR(level.y + level.h, 1920 - 40, 1);
}

}  // namespace

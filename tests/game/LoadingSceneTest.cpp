/*
 * Checks the one-time filling of the static item tables and the loading bar's handling of
 * percentages. InitGame is static and needs no scene, while the bar test builds a small inactive
 * tree and calls the component directly.
 */
#include "game/LoadingScene.h"

#include <gtest/gtest.h>

#include "data/LoadConfigData.h"
#include "data/PlayerDataManager.h"
#include "engine/Resources.h"
#include "engine/render/Sprite.h"
#include "engine/Template.h"
#include "engine/ui/Image.h"
#include "framework/FrameworkComponents.h"
#include "game/DigComponents.h"
#include "support/Harness.h"

namespace {

using Pebblekit::LoadingScene;

class LoadingSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Statics may carry values from earlier tests in the process; with isInit still set, InitGame
    // would leave the tables empty.
    Reset();
    Pebblekit::RegisterFrameworkComponents();
    RegisterDigComponents();
  }
  void TearDown() override { Reset(); }
  static void Reset() {
    LoadingScene::ResetForTests();
    PlayerDataManager::ResetForTests();
    LoadConfigData::ResetForTests();
  }
  support::Harness h;
};

TEST_F(LoadingSceneTest, InitGameFillsTheItemTablesOnce) {
  LoadingScene::InitGame();
  ASSERT_TRUE(LoadingScene::isInit);
  const auto& rows = LoadConfigData::_Config_GroundManager.GetList();
  ASSERT_EQ(PlayerDataManager::item_create_list.size(), rows.size());
  const size_t normal = engine::Resources::LoadAllTemplates("normal_item").size();
  // The templates of the normal_item folder are counted in rare_items; normal_items is the table
  // that holds keys 1 and 2.
  EXPECT_EQ(PlayerDataManager::rare_items.Count(), static_cast<int>(normal));
  EXPECT_TRUE(PlayerDataManager::normal_items.ContainsKey("1"));
  EXPECT_TRUE(PlayerDataManager::normal_items.ContainsKey("2"));
  // Item 1's icon is the cash template's own sprite; the others come from the child "item".
  const auto cash = engine::Resources::LoadTemplate("Prefabs/1");
  ASSERT_NE(PlayerDataManager::item_icon.TryGet(1), nullptr);
  EXPECT_EQ((*PlayerDataManager::item_icon.TryGet(1))->path(), cash->Sprite(""));
  const auto first = engine::Resources::LoadTemplate("normal_item/1001");
  ASSERT_NE(PlayerDataManager::item_icon.TryGet(1001), nullptr);
  EXPECT_EQ((*PlayerDataManager::item_icon.TryGet(1001))->path(), first->Sprite("item"));

  // A copy, not a reference, so that rows added by a second run would show up as a difference.
  const auto lists = PlayerDataManager::item_create_list;
  const int icons = PlayerDataManager::item_icon.Count();
  LoadingScene::InitGame();
  EXPECT_EQ(PlayerDataManager::item_create_list, lists);
  EXPECT_EQ(PlayerDataManager::item_icon.Count(), icons);
}

TEST_F(LoadingSceneTest, BarTakesPercentagesUpToOneHundred) {
  engine::Node* gate = h.world().CreateRoot("gate");
  // The tree stays inactive, so only the calls made here move the bar.
  gate->SetActive(false);
  auto* bar = gate->CreateChild("ProgressBar")->AddComponent<engine::Image>();
  auto* loading = gate->AddComponent<LoadingScene>();
  loading->progressBar = bar;
  loading->SetLoadingPercentage(40);
  EXPECT_FLOAT_EQ(bar->fillAmount, 0.4f);
  // A value above 100 is ignored and not cut down to 100: the fill stays at 0.4.
  loading->SetLoadingPercentage(101);
  EXPECT_FLOAT_EQ(bar->fillAmount, 0.4f);
  loading->SetLoadingPercentage(100);
  EXPECT_FLOAT_EQ(bar->fillAmount, 1.f);
}

}  // namespace

/*
 * Checks the three upgrade tracks of the home screen: how they look for a given balance, what a
 * purchase by coins or by video changes, and when a video is offered instead. The fixture stops at
 * the title with the tutorial skipped, so a test can set levels and coins before it calls Home, or
 * set them later and call ShowCoin to redraw. A purchase runs from the tap through a short press
 * pulse to the saved change, then the effect and, at some length levels, a background fade.
 * Balance and levels are static player data, shared by the helpers, the screen and the checks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "data/LoadConfigData.h"
#include "data/PlayerDataManager.h"
#include "engine/Audio.h"
#include "engine/PrefStore.h"
#include "framework/DataEncryption.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/UICenter.h"
#include "game/GroundManager.h"
#include "screens/StartPanel.h"
#include "support/FirstFrames.h"
#include "support/HomeBoot.h"

namespace {

using PD = PlayerDataManager;
using Track = StartPanel::Track;

TEST(StartPanelUpgradesRulesTest, CostIconMovesLeftWithTheDigitsUpToAnEdge) {
  // The positions follow 20 plus 10 for each digit, to the left: two digits give -40, four give
  // -60, and eight reach the edge at -100.
  const std::pair<int64_t, float> cases[] = {{47, -40}, {1000, -60}, {1'234'567, -90}, {12'345'678, -100}};
  for (auto [cost, x] : cases) EXPECT_FLOAT_EQ(StartPanel::CostIconX(cost), x) << cost;
}

class StartPanelUpgradesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    boot = std::make_unique<support::HomeBoot>();
    ASSERT_TRUE(boot->BootToTitle());
    support::SkipTutorial();
  }
  void Home() {
    ASSERT_TRUE(boot->TitleToHome());
    home = boot->home();
  }
  // The balance is changed by a difference, so the target is turned into one: from 1000,
  // SetCoin(47) passes -953.
  static void SetCoin(int64_t value) { PD::ChangeCoin(value - PD::coin); }
  // The cost stored with a level is the price of leaving it: Price(29) pays for the step to 30.
  // The level must have a row, as the result is dereferenced unchecked.
  static int32_t Price(int32_t level) { return LoadConfigData::_Config_LevelManager.GetData(level)->cost; }
  // Matches part of the clip name against everything played since the log was last cleared.
  static bool Played(const std::string& name) {
    const auto& played = engine::AudioSystem::Get().Played();
    return std::any_of(played.begin(), played.end(),
                       [&name](const auto& r) { return r.clip.find(name) != std::string::npos; });
  }
  // Takes 1, 2 or 3; any other number also gives the third background.
  engine::SpriteRenderer* Background(int i) const {
    GroundManager* g = GroundManager::instance;
    engine::Node* n = (i == 1 ? g->bg_1 : i == 2 ? g->bg_2 : g->bg_3).get();
    return n->GetComponent<engine::SpriteRenderer>();
  }
  bool BackgroundShown(int i) const { return Background(i)->node()->activeSelf(); }

  std::unique_ptr<support::HomeBoot> boot;
  StartPanel* home = nullptr;
};

TEST_F(StartPanelUpgradesTest, AffordableUnaffordableAndLastLevelTracks) {
  Home();
  // Levels count from 1, so the number of rows is also the last level.
  const int32_t top = static_cast<int32_t>(LoadConfigData::_Config_LevelManager.GetList().size());
  // Having exactly the price is enough, one coin less is not. At the last level no balance helps:
  // the track stays grey, its cost is empty and the icon is at 0.
  struct Case {
    const char* what;
    int64_t coin;
    int32_t level;
    bool affordable;
    const char* cost;
    float icon_x;
  } cases[] = {
      {"plenty", 1000, 1, true, "47", -40},
      {"exactly the price", 47, 1, true, "47", -40},
      {"one short", 46, 1, false, "47", -40},
      {"four-digit price", 1399, 30, false, "1400", -60},
      {"last level", 1'000'000'000, top, false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetCoin(c.coin);
    PD::fish_line_length_level = c.level;
    PD::fish_line_strength_level = c.level;
    PD::offline_income_level = c.level;
    // A value other than 0, so that both a reset and the lack of one can be seen.
    home->non_coin_count = 3;
    home->ShowCoin();
    const struct {
      engine::Button* button;
      engine::Image* picture;
      engine::Node* point;
      engine::Text* cost;
      engine::Node* cost_icon;
      engine::Text* level;
    } tracks[] = {
        {home->btn_fish_line_length, home->btn_fish_line_length_image, home->length_point, home->fish_line_length_cost,
         home->fish_line_length_cost_icon, home->length_level},
        {home->btn_fish_line_strength, home->btn_fish_line_strength_image, home->strength_point,
         home->fish_line_strength_cost, home->fish_line_strength_cost_icon, home->strength_level},
        {home->btn_offline_income, home->btn_offline_income_image, home->offline_point, home->offline_income_cost,
         home->offline_income_cost_icon, home->offline_level},
    };
    // All three tracks expect the same cost at the same level, because they read one price table.
    for (const auto& t : tracks) {
      EXPECT_EQ(t.button->interactable, c.affordable);
      EXPECT_EQ(t.picture->grey, !c.affordable);
      EXPECT_EQ(t.button->node()->Find("icon")->GetComponent<engine::Image>()->grey, !c.affordable);
      EXPECT_EQ(t.point->activeSelf(), c.affordable);
      EXPECT_EQ(t.cost->text, c.cost);
      EXPECT_FLOAT_EQ(t.cost_icon->localPosition().x, c.icon_x);
      EXPECT_EQ(t.level->text, "Lv." + std::to_string(c.level));
    }
    // An affordable length or strength upgrade ends the run of starts with nothing to buy.
    EXPECT_EQ(home->non_coin_count, c.affordable ? 0 : 3);
  }
}

TEST_F(StartPanelUpgradesTest, AttributesOfTheTracks) {
  Home();
  EXPECT_EQ(home->fish_line_length_attribute->text, std::to_string(PD::fish_line_length * 10) + " M");
  EXPECT_EQ(home->fish_line_strength_attribute->text, std::to_string(PD::fish_line_strength) + " T");
  EXPECT_EQ(home->offline_income_attribute->text, std::to_string(PD::offline_income) + " / MIN");
  // The lines above follow the data wherever it goes; this one pins the starting length itself, 12
  // times 10.
  EXPECT_EQ(home->fish_line_length_attribute->text, "120 M");
}

TEST_F(StartPanelUpgradesTest, PurchaseWithExactlyThePriceLeavesNoCoins) {
  Home();
  const struct {
    const char* path;
    int32_t* level;
    Track track;
  } cases[] = {{"Level/fish_line_length", &PD::fish_line_length_level, Track::LENGTH},
               {"Level/fish_line_strength", &PD::fish_line_strength_level, Track::STRENGTH},
               {"Level/offline_income", &PD::offline_income_level, Track::OFFLINE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Copied before the tap, since the pointer reads the live level, which the purchase raises.
    const int32_t level = *c.level;
    SetCoin(Price(level));
    home->ShowCoin();
    // Drops sounds of the previous track, so the level-up sound found below belongs to this
    // purchase.
    engine::AudioSystem::Get().ClearPlayed();
    engine::Node* card = boot->HomeNode(c.path);
    boot->TapNode(card);
    boot->h().StepSeconds(0.2f);  // the press pulse, then the upgrade
    EXPECT_EQ(PD::coin, 0);
    EXPECT_EQ(*c.level, level + 1);
    EXPECT_EQ(card->Find("lv")->GetComponent<engine::Text>()->text, "Lv." + std::to_string(level + 1));
    EXPECT_TRUE(Played("levelup"));
    engine::Node* fx = card->Find("LevelUp");
    ASSERT_NE(fx, nullptr);
    EXPECT_GT(fx->localPosition().y, 0);
    boot->h().StepSeconds(0.4f);
    EXPECT_EQ(card->Find("LevelUp"), nullptr);  // back in the pool
    // With no coins left the next level cannot be paid for, so the track has to be greyed by the
    // same purchase.
    EXPECT_FALSE(card->GetComponent<engine::Button>()->interactable);
    EXPECT_TRUE(home->isClick);
  }
}

// The level-up effect rises for 0.4 s and goes back to the pool in the frame it arrives, under
// another screen too.
TEST_F(StartPanelUpgradesTest, LevelUpEffectKeepsItsFrames) {
  Home();
  for (const bool hide : {false, true}) {
    SCOPED_TRACE(hide);
    // The second round starts from the home screen again, whatever panel is up by then.
    if (!Pebblekit::UICenter::instance->IsCurrent("StartPanel"))
      Pebblekit::UICenter::instance->OpenPanel("StartPanel", Pebblekit::UIAnimType::NONE);
    boot->h().Step(2);
    // The price is looked up anew in each round, because the round before raised the level.
    SetCoin(Price(PD::offline_income_level));
    home->ShowCoin();
    engine::Node* card = boot->HomeNode("Level/offline_income");
    ASSERT_TRUE(home->isClick);
    support::FirstFrames f(boot->h());
    // The effect is absent both before and after its flight, so "returned" counts only once "up"
    // has been seen.
    f.Mark("up", [&] { return card->Find("LevelUp") != nullptr; })
        .Mark("returned", [&] { return f.Seen("up") && card->Find("LevelUp") == nullptr; });
    card->GetComponent<engine::Button>()->SimulateClick();
    // Frame 20 lies between the effect's start and its return, so the other screen opens while it
    // is rising.
    f.Run(20);
    if (hide) Pebblekit::UICenter::instance->OpenPanel("CollectionPanel", Pebblekit::UIAnimType::NONE);
    f.Run(40);
    // Six frames are the 0.1 s press pulse, and 24 more are the 0.4 s rise.
    EXPECT_EQ(f.Text(), "up@6 returned@30");
  }
}

// The price and the level are one commit: the second of its writes failing (a kill or a full
// disk between them) leaves the coins and the level as they were, on the disk and on screen.
TEST_F(StartPanelUpgradesTest, AnUpgradeIsOneCommit) {
  Home();
  engine::MemoryPrefStore& store = boot->h().prefs();
  // Values are stored enciphered, so they are deciphered before they are compared with plain
  // numbers.
  auto saved = [&store](const char* key) { return Pebblekit::DataEncryption::Decipher(store.GetString(key, "")); };
  // The last column is the write that fails, with 0 for none. Writes 1, 2 and 3 are each tried, as
  // the result must not depend on how far the commit got.
  const struct {
    const char* path;
    const char* key;
    int32_t* level;
    int fail_at;
  } cases[] = {
      {"Level/fish_line_length", ProfileKeys::fish_line_length_level.key, &PD::fish_line_length_level, 0},
      {"Level/fish_line_length", ProfileKeys::fish_line_length_level.key, &PD::fish_line_length_level, 2},
      {"Level/fish_line_strength", ProfileKeys::fish_line_strength_level.key, &PD::fish_line_strength_level, 2},
      {"Level/offline_income", ProfileKeys::offline_income_level.key, &PD::offline_income_level, 3},
      {"Level/offline_income", ProfileKeys::offline_income_level.key, &PD::offline_income_level, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + ", failing write " + std::to_string(c.fail_at));
    SetCoin(327154);
    home->ShowCoin();
    const int32_t level = *c.level;
    // Puts the current level in the store, so there is a saved value to compare even when the
    // purchase fails.
    PD::SaveData(c.key, level);
    int commits = 0;
    store.on_commit = [&commits] { ++commits; };
    // Armed only after the setup has done its own saving, so that the count starts with the writes
    // of the purchase.
    store.FailWriteAfter(c.fail_at);
    engine::Node* card = boot->HomeNode(c.path);
    boot->TapNode(card);
    boot->h().StepSeconds(0.2f);
    store.FailWriteAfter(0);
    // The callback holds a reference to a counter local to this round, so it must be gone before
    // the round ends.
    store.on_commit = nullptr;
    const bool works = c.fail_at == 0;
    // Uses the level from before the tap; after a success the live level would give the next
    // price.
    const int64_t coins = works ? 327154 - Price(level) : 327154;
    EXPECT_EQ(PD::coin, coins);
    EXPECT_EQ(*c.level, works ? level + 1 : level);
    EXPECT_EQ(saved(ProfileKeys::coin.key), std::to_string(coins));
    EXPECT_EQ(saved(c.key), std::to_string(*c.level));
    EXPECT_EQ(commits, works ? 1 : 0);
    EXPECT_EQ(card->Find("lv")->GetComponent<engine::Text>()->text, "Lv." + std::to_string(*c.level));
    // Lets the effect finish its rise before the next case taps the same card.
    boot->h().StepSeconds(0.6f);
  }
}

TEST_F(StartPanelUpgradesTest, LengthLevelThirtyByCoinsChangesTheBackground) {
  // Level and coins are set before the screen opens, one purchase short of level 30.
  PD::fish_line_length_level = 29;
  SetCoin(Price(29));
  Home();
  ASSERT_TRUE(BackgroundShown(1));
  ASSERT_FALSE(BackgroundShown(2));
  boot->TapNode(home->btn_fish_line_length->node());
  boot->h().StepSeconds(0.2f);
  EXPECT_EQ(PD::fish_line_length_level, 30);
  EXPECT_TRUE(home->background_fading());
  // During the fade the new background is already active but still partly transparent.
  EXPECT_TRUE(BackgroundShown(2));
  EXPECT_LT(Background(2)->color.a, 1.f);
  EXPECT_TRUE(home->isClick);  // the button reopens the gate as soon as the upgrade returns
  boot->h().StepSeconds(1.f);
  EXPECT_FALSE(home->background_fading());
  EXPECT_FALSE(BackgroundShown(1));
  EXPECT_TRUE(BackgroundShown(2));
  EXPECT_FLOAT_EQ(Background(2)->color.a, 1.f);
  // The first background is hidden by now, yet its opacity must be full again, ready for the next
  // time it is shown.
  EXPECT_FLOAT_EQ(Background(1)->color.a, 1.f);
  EXPECT_FALSE(BackgroundShown(3));
}

TEST_F(StartPanelUpgradesTest, LengthLevelSeventyBringsTheThirdBackground) {
  PD::fish_line_length_level = 69;
  SetCoin(Price(69));
  Home();
  // The second background is put up by hand, as the swap at level 70 goes from the second to the
  // third.
  Background(1)->node()->SetActive(false);
  Background(2)->node()->SetActive(true);
  boot->TapNode(home->btn_fish_line_length->node());
  // Covers the press pulse and the fade of about a second in one wait.
  boot->h().StepSeconds(1.3f);
  EXPECT_FALSE(BackgroundShown(2));
  EXPECT_TRUE(BackgroundShown(3));
}

TEST_F(StartPanelUpgradesTest, LengthLevelThirtyByVideoKeepsTheBackground) {
  PD::fish_line_length_level = 29;
  SetCoin(0);
  Home();
  // Both counters start above zero, so that the reset of ad_game_count by the watched video can be
  // seen.
  home->non_coin_count = 2;
  home->ad_game_count = 4;
  home->UpgradeLengthByVideo();
  boot->h().Step(5);  // the video is watched at once
  EXPECT_EQ(PD::fish_line_length_level, 30);
  EXPECT_EQ(PD::coin, 0);
  EXPECT_EQ(home->ad_game_count, 0);
  EXPECT_EQ(home->length_level->text, "Lv.30");
  EXPECT_FALSE(home->btn_video_length->node()->activeSelf());
  // Long enough for a fade to have finished, so the first background still being up means that
  // none was started.
  boot->h().StepSeconds(1.2f);
  EXPECT_TRUE(BackgroundShown(1));
  EXPECT_FALSE(BackgroundShown(2));
  EXPECT_TRUE(home->isClick);
}

TEST_F(StartPanelUpgradesTest, VideoOfferAfterTwoStartsWithNothingToBuy) {
  SetCoin(0);
  Home();
  auto offered = [this] {
    return home->btn_video_length->node()->activeSelf() || home->btn_video_strength->node()->activeSelf();
  };
  // One start with nothing to buy is not enough and leaves the count alone; the second brings the
  // offer and sets it back to 0.
  home->non_coin_count = 1;
  home->JudgeVideoUpgrade();
  EXPECT_FALSE(offered());
  EXPECT_EQ(home->non_coin_count, 1);
  home->non_coin_count = 2;
  home->JudgeVideoUpgrade();
  ASSERT_TRUE(offered());
  // Two flags that differ mean that exactly one track carries the offer, and the point checked
  // next must be on that same track.
  EXPECT_NE(home->btn_video_length->node()->activeSelf(), home->btn_video_strength->node()->activeSelf());
  engine::Node* point =
      home->btn_video_length->node()->activeSelf() ? home->length_point : home->strength_point;
  EXPECT_TRUE(point->activeSelf());
  EXPECT_EQ(home->non_coin_count, 0);
  // Unaffordable with a count below two: the offer stays up.
  home->JudgeVideoUpgrade();
  EXPECT_TRUE(offered());
  // Something affordable again: both offers go.
  SetCoin(1000);
  // The redraw comes first: it makes the tracks affordable again, and the judging after it then
  // withdraws the offer.
  home->ShowCoin();
  home->JudgeVideoUpgrade();
  EXPECT_FALSE(offered());
}

TEST_F(StartPanelUpgradesTest, VideoOfferSkipsATrackAtItsLastLevel) {
  SetCoin(0);
  PD::fish_line_length_level = static_cast<int32_t>(LoadConfigData::_Config_LevelManager.GetList().size());
  Home();
  // The track is picked anew each time, so one round could be right by luck. If the choice were
  // even, eight rounds would all miss the length track only once in 256 runs.
  for (int i = 0; i < 8; ++i) {
    // Taken down in each round, so that the button seen afterwards comes from this call and not
    // from the last.
    home->btn_video_strength->node()->SetActive(false);
    home->non_coin_count = 2;
    home->JudgeVideoUpgrade();
    EXPECT_FALSE(home->btn_video_length->node()->activeSelf());
    EXPECT_TRUE(home->btn_video_strength->node()->activeSelf());
  }
}

}  // namespace

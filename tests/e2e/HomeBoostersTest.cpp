#include <SDL.h>
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "data/GameLanguage.h"
#include "data/PlayerDataManager.h"
#include "data/PlayerOptions.h"
#include "engine/Input.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "framework/UICenter.h"
#include "game/GameManager.h"
#include "screens/GamePanel.h"
#include "screens/StartPanel.h"
#include "support/HandDig.h"
#include "support/HomeBoot.h"

namespace {

using PD = PlayerDataManager;
using support::Shown;

engine::Rect RectOf(engine::Node* n) { return n->GetComponent<engine::RectTransform>()->WorldRect(); }

void ExpectSameRect(const engine::Rect& got, const engine::Rect& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 0.5f) << what;
  EXPECT_NEAR(got.y, want.y, 0.5f) << what;
  EXPECT_NEAR(got.w, want.w, 0.5f) << what;
  EXPECT_NEAR(got.h, want.h, 0.5f) << what;
}

void Resize(support::HomeBoot& boot, int width, int height) {
  boot.h().nullRenderer()->SetOutputSize(width, height);
  engine::Input::SetScreenSize(width, height);
  boot.h().Step(2);
}

enum class Away { DIG, ALBUM };

// Leaves the home screen and comes back to it the way a player does.
bool GoAndComeBack(support::HomeBoot& boot, Away away) {
  if (away == Away::DIG) return support::DigToResults(boot) && support::CollectAndGoHome(boot);
  StartPanel* home = boot.home();
  boot.TapNode(home->btn_collection->node());
  if (!boot.StepUntil([] { return Pebblekit::UICenter::instance->IsCurrent("CollectionPanel"); }, 60 * 2)) return false;
  engine::Node* album = Pebblekit::UICenter::instance->node()->Find("CollectionPanel");
  boot.h().StepSeconds(1);
  boot.TapNode(album->Find("btn_close"));
  return boot.StepUntil(
      [home] {
        return Pebblekit::UICenter::instance->IsCurrent("StartPanel") && home->isClick && !home->mark->activeSelf();
      },
      60 * 5);
}

// With oil and golden-drill boosters in stock, the home screen packs the two icons into the first
// two slots under the title on its first showing, and into the same places on every later one,
// whatever the screen's shape, the language, or a change of the window's shape in between.
TEST(HomeBoostersTest, EveryShowingPacksTheIconsIntoTheirSlots) {
  struct Case {
    const char* name;
    int width, height;
    GameLanguage::Language language;
    Away away;
    // The output's height the window takes after the first showing (0: unchanged).
    int resize_height = 0;
  } cases[] = {
      {"9:16 English, a dig", 540, 960, GameLanguage::en, Away::DIG},
      {"9:16 Chinese, a dig", 540, 960, GameLanguage::ch, Away::DIG},
      {"3:4 English, a dig", 720, 960, GameLanguage::en, Away::DIG},
      {"3:4 Chinese, the album", 720, 960, GameLanguage::ch, Away::ALBUM},
      {"9:16 English, the album", 540, 960, GameLanguage::en, Away::ALBUM},
      {"9:16, then 9:21, the album", 540, 960, GameLanguage::en, Away::ALBUM, 1260},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    support::HomeBoot boot({.width = c.width, .height = c.height});
    ASSERT_TRUE(boot.BootToTitle());
    support::SkipTutorial();
    PD::item_oil_up_count = 1;
    PD::item_golden_drill_count = 2;
    PlayerOptions::SetLanguage(c.language);
    ASSERT_TRUE(boot.TitleToHome());
    boot.h().Step(2);
    StartPanel* home = boot.home();
    ASSERT_TRUE(Shown(home->item_oil_up));
    ASSERT_TRUE(Shown(home->item_golden_drill));
    ASSERT_FALSE(Shown(home->item_weight_up));
    const engine::Rect oil = RectOf(home->item_oil_up);
    const engine::Rect drill = RectOf(home->item_golden_drill);
    // The first showing as described: side by side in the first two slots, under the title and
    // well above "TAP TO DIG".
    const engine::Rect title = RectOf(boot.HomeNode("title"));
    const engine::Rect tap = RectOf(boot.HomeNode("tap_hint"));
    EXPECT_GT(oil.y, title.y + title.h * 0.5f);
    EXPECT_LT(oil.y + oil.h, tap.y);
    EXPECT_NEAR(drill.y, oil.y, 0.5f);
    EXPECT_GT(drill.x, oil.x + oil.w * 0.5f);

    if (c.resize_height) Resize(boot, c.width, c.resize_height);
    ASSERT_TRUE(GoAndComeBack(boot, c.away));
    boot.h().Step(2);
    // A dig uses one of each booster in stock. Top-anchored, at a scale that only a shape wider
    // than 9:16 changes, the icons still in stock fill the same slots from the left.
    const engine::Rect slots[] = {oil, drill};
    size_t slot = 0;
    for (engine::Node* icon : {home->item_oil_up, home->item_weight_up, home->item_golden_drill}) {
      if (!Shown(icon)) continue;
      ASSERT_LT(slot, std::size(slots));
      ExpectSameRect(RectOf(icon), slots[slot++], icon->name().c_str());
    }
    EXPECT_EQ(slot, c.away == Away::DIG ? 1u : 2u);
  }
}

// The in-game screen packs its icons when each dig starts: after the window changed its shape
// during a dig, the next dig shows them in the same corner (top-left anchored, scale 1 from 9:16
// to 9:21).
TEST(HomeBoostersTest, InGameIconsKeepTheirSlotsAfterTheWindowChangesShape) {
  support::HomeBoot boot;
  ASSERT_TRUE(boot.BootToTitle());
  support::SkipTutorial();
  PD::item_oil_up_count = 2;
  PD::item_golden_drill_count = 2;
  ASSERT_TRUE(boot.TitleToHome());
  auto dig_icons = [&boot](engine::Rect& oil, engine::Rect& drill, int then_height) {
    boot.Tap(support::kHomeFreeArea);
    GamePanel* p = Pebblekit::UICenter::GetPanel<GamePanel>();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(boot.StepUntil([] { return GameManager::instance->isOnDig; }, 60 * 6));
    ASSERT_TRUE(Shown(p->item_oil_up));
    ASSERT_TRUE(Shown(p->item_gold_drill));
    oil = RectOf(p->item_oil_up);
    drill = RectOf(p->item_gold_drill);
    if (then_height) Resize(boot, 540, then_height);
    ASSERT_TRUE(support::SteerToResults(boot));
    ASSERT_TRUE(support::CollectAndGoHome(boot));
  };
  engine::Rect oil, drill, oil2, drill2;
  dig_icons(oil, drill, 1260);
  dig_icons(oil2, drill2, 0);
  ExpectSameRect(oil2, oil, "oil");
  ExpectSameRect(drill2, drill, "golden drill");
}

}  // namespace

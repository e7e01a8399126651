/*
 * Drives the item album in a booted game and checks its cards, its payments and its scrolling. The
 * first tests call the panel's static layout rules directly. The rest go through
 * CollectionPanelTest::Open, which shapes the profile before the home screen shows and enters the
 * album by its own button. Taps and drags are injected as input and take effect as frames are
 * stepped, so the waits matter: a tap needs its press pulse and the detail card its growth. Coins
 * and item states are static in PlayerDataManager, so payments are checked against the coins held
 * before.
 */
#include "screens/CollectionPanel.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "data/GameLanguage.h"
#include "data/LoadConfigData.h"
#include "data/PanelMethods.h"
#include "data/PlayerDataManager.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/UICenter.h"
#include "game/GameManager.h"
#include "platform/DesktopHost.h"
#include "screens/StartPanel.h"
#include "support/FirstFrames.h"
#include "support/HomeBoot.h"
#include "support/HomePanelTest.h"

namespace {

using Pebblekit::UIAnimType;
using Pebblekit::UICenter;
using PD = PlayerDataManager;

// The id must have a row in the table, as the result is dereferenced at once. Golden items share
// the normal rows: 10002 is checked against row 1002, which is its id less 9000.
const Config_Resources& Row(int32_t id) { return *LoadConfigData::_Config_ResourcesManager.GetData(id); }

TEST(CollectionPanelRulesTest, GridShapeFollowsTheItemCount) {
  struct Case {
    int32_t items, lines;
    // The expected values are whole pairs times 430, less 600: 7 items give 3 * 430 - 600 = 690
    // and 36 give 18 * 430 - 600 = 7140. The half-filled last row of an odd count adds nothing, so
    // 1 item gives -600.
    float max_y;
    int32_t last_left;
    bool last_has_right;
  } cases[] = {{7, 4, 690, 1007, false}, {36, 18, 7140, 1035, true}, {1, 1, -600, 1001, false}, {2, 1, -170, 1001, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    EXPECT_EQ(CollectionPanel::LineCount(c.items), c.lines);
    EXPECT_FLOAT_EQ(CollectionPanel::MaxY(c.items), c.max_y);
    // Rows count from 0 and hold two ids each from 1001 on. The last of 7 items is in row 3, which
    // starts at 1001 + 2 * 3 = 1007 and has no right card.
    const auto [left, right] = CollectionPanel::RowIds(c.lines - 1, c.items);
    EXPECT_EQ(left, c.last_left);
    EXPECT_EQ(right.has_value(), c.last_has_right);
    if (right) {
      EXPECT_EQ(*right, left + 1);
    }
  }
  EXPECT_FLOAT_EQ(CollectionPanel::RowY(2), -1120);
  EXPECT_EQ(CollectionPanel::RowIds(2, 7).first, 1005);
}

TEST(CollectionPanelRulesTest, ScrollStaysBetweenTheTopAndTheBottomOfThePage) {
  struct Case {
    // Expected is y + step held between orgin and max_y: 700 - 30 gives 670, 7100 + 100 is cut to
    // 7140, and 650 - 100 is lifted back to 650.
    float y, step, orgin, max_y, expected;
  } cases[] = {
      {650, 100, 650, 7140, 750},  {650, -100, 650, 7140, 650}, {7100, 100, 650, 7140, 7140},
      {700, -30, 650, 7140, 670},  {650, 0, 650, 7140, 650},
      // A page shorter than its window stays at the top instead of jumping between the ends.
      {650, 100, 650, -170, 650},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(CollectionPanel::ScrollY(c.y, c.step, c.orgin, c.max_y), c.expected) << c.y << " " << c.step;
}

TEST(CollectionPanelRulesTest, SpeechAndAwardCoin) {
  // Step 0 is blank, then one to three dots repeat: step 8 shows (8 - 1) % 3 + 1 = 2 dots.
  const std::pair<int32_t, const char*> speech[] = {{0, ""}, {1, "."}, {2, ".."}, {3, "..."}, {4, "."}, {8, ".."}};
  for (auto [step, text] : speech) EXPECT_EQ(CollectionPanel::SpeechText(step), text) << step;
  // The icon's place follows the length of the text: four characters put it at 110, five at 130.
  EXPECT_FLOAT_EQ(CollectionPanel::AwardIconX("+200"), 110);
  EXPECT_FLOAT_EQ(CollectionPanel::AwardIconX("+1000"), 130);
}

// Opens the album on a booted home screen and adds helpers that find cards, read their texts and
// inject input. The panel pointer does not own the panel: it is good only while the booted world
// lives, and another Open sets it anew.
class CollectionPanelTest : public support::HomePanelTest {
 protected:
  // Boots to the title, lets prepare shape the loaded profile, shows the home screen and
  // opens the album with the home screen's own button.
  void Open(const std::function<void()>& prepare = {}, support::HomeBoot::Options options = {}) {
    // Without the fatal check a failure inside Home would end only Home, and the lines below would
    // run on a world that did not boot.
    ASSERT_NO_FATAL_FAILURE(Home(
        [&prepare] {
          // Set before prepare runs, so a test can still choose otherwise.
          PD::isAudio = true;
          if (prepare) prepare();
        },
        std::move(options)));
    ASSERT_TRUE(Enter("btn_collection", "CollectionPanel"));
    panel = UICenter::GetPanel<CollectionPanel>();
    ASSERT_NE(panel, nullptr);
    // Drops the clips played while booting and entering, so PlayedCount starts from zero in the
    // album.
    engine::AudioSystem::Get().ClearPlayed();
  }
  // A profile with item 1001 collected, 1004 new, and the golden 10002 new.
  static void SomeFinds() {
    // The first argument is an index from 0, the second the item's state: 1 is new with its award
    // waiting, 2 is collected, and an untouched 0 is not found. Index 3 is item 1004, golden index
    // 1 is 10002.
    PD::RefreshNormalPicture(0, 2);
    PD::RefreshNormalPicture(3, 1);
    PD::RefreshGoldenPicture(1, 1);
  }
  engine::Node* Card(int32_t id) const { return panel->CardOf(id); }
  static std::string TextAt(engine::Node* under, const char* path) {
    engine::Node* n = under ? under->Find(path) : nullptr;
    auto* t = n ? n->GetComponent<engine::Text>() : nullptr;
    return t ? t->text : "<none>";
  }
  // Reads the node's own switch only: a node under a hidden parent still counts as shown, and a
  // null one does not.
  static bool Shown(engine::Node* n) { return n && n->activeSelf(); }
  // Matches any part of the clip's name and counts from the last ClearPlayed.
  static int PlayedCount(const std::string& name) {
    const auto& played = engine::AudioSystem::Get().Played();
    return static_cast<int>(std::count_if(played.begin(), played.end(),
                                          [&name](const auto& r) { return r.clip.find(name) != std::string::npos; }));
  }
  engine::Node* Detail(const char* path) const { return panel->content_bg->Find(path); }
  // A tap, then the frames of the press pulse that comes before a bound button's action.
  void Tap(engine::Node* n) {
    boot->TapNode(n);
    Step(4);
  }
  // Taps a control of the detail card once it has grown in.
  void TapDetail(const char* path) {
    // A card still growing is given its full opening time plus 0.05 s, so the control has its
    // final size and place when pressed. A card already at scale 1 is not delayed.
    if (panel->content_bg->localScale().x < 1) Seconds(CollectionPanel::kOpenSeconds + 0.05f);
    Tap(Detail(path));
  }
  float GridY() const { return panel->normal->localPosition().y; }
  // The primary pointer pressed at a height, dragged through the others one frame each, released.
  void Drag(std::initializer_list<float> heights, float x = 540, bool release = true) {
    for (float y : heights) {
      engine::Input::InjectPointer(true, {x, y});
      Step();
    }
    // Without a release the finger stays down and the next Drag carries the same stroke on: after
    // 900, a first height of 800 scrolls back by 100. The release is injected at the last height,
    // so it adds no travel.
    if (release) {
      engine::Input::InjectPointer(false, {x, *(heights.end() - 1)});
      Step();
    }
  }

  CollectionPanel* panel = nullptr;
};

TEST_F(CollectionPanelTest, BuildsBothPagesWithEveryCardInItsState) {
  Open(SomeFinds);
  ASSERT_EQ(panel->fish_count, 36);
  // 36 items in rows of two make 18 entries for each page, one entry a row with its left and right
  // card.
  ASSERT_EQ(panel->normal_collect_list.size(), 18u);
  ASSERT_EQ(panel->rare_collect_list.size(), 18u);
  EXPECT_EQ(panel->normal->ChildCount(), 18);
  EXPECT_FLOAT_EQ(panel->normal_max_y, 7140);
  EXPECT_FLOAT_EQ(panel->normal_collect_list[2].left->parent()->localPosition().y, -1120);
  EXPECT_TRUE(Shown(panel->normal) && !Shown(panel->golden));
  EXPECT_FALSE(Shown(panel->btn_normal_mask));
  EXPECT_TRUE(Shown(panel->btn_golden_mask));

  struct Case {
    int32_t id;
    std::string name;
    bool grey, mark;
    std::string content;
  } cases[] = {
      {1001, GameLanguage::GetWords(Row(1001).name), false, false, std::to_string(Row(1001).normal_depth) + " m"},
      {1002, "???", true, false, std::to_string(Row(1002).normal_depth) + " m"},
      {1004, GameLanguage::GetWords(Row(1004).name), false, true, std::to_string(Row(1004).normal_depth) + " m"},
      {10001, "???", true, false, std::to_string(Row(1001).rare_weight) + " g"},
      {10002, GameLanguage::GetWords(Row(1002).name), false, true, std::to_string(Row(1002).rare_weight) + " g"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    engine::Node* card = Card(c.id);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(TextAt(card, "name/Text"), c.name);
    EXPECT_EQ(card->Find("icon")->GetComponent<engine::Image>()->grey, c.grey);
    EXPECT_NE(card->Find("icon")->GetComponent<engine::Image>()->sprite, nullptr);
    EXPECT_EQ(Shown(card->Find("new")), c.mark);
    EXPECT_EQ(TextAt(card, "content"), c.content);
  }
  EXPECT_EQ(TextAt(Card(1004), "new/Text"), std::to_string(Row(1004).normal_first_price));
  EXPECT_EQ(TextAt(Card(10002), "new/Text"), std::to_string(Row(1002).rare_first_price));
  // Cards outside the window are left out of the frame; the first rows are on screen.
  EXPECT_TRUE(panel->normal->GetChild(0)->activeSelf());
  EXPECT_FALSE(panel->normal->GetChild(17)->activeSelf());
}

TEST_F(CollectionPanelTest, NewItemAwardByVideoPaysTheMultipleAndMarksItCollected) {
  Open(SomeFinds);
  // One find is counted as new, so the claim has something to take down to 0.
  PD::new_fish_count = 1;
  const int64_t coin = PD::coin;
  Tap(Card(1004));
  EXPECT_TRUE(panel->isShowContent);
  EXPECT_TRUE(panel->can_get);
  EXPECT_TRUE(panel->isClick);
  EXPECT_EQ(panel->current_item_id, 1004);
  EXPECT_FALSE(Shown(panel->allready_collected->node()));
  EXPECT_TRUE(Shown(Detail("btn_multiple_get/get")));
  const std::string award = "+" + std::to_string(Row(1004).normal_first_price);
  EXPECT_EQ(panel->item_price->text, award);
  EXPECT_EQ(panel->item_mutiple->text, "x " + std::to_string(Row(1004).award_multiple));
  EXPECT_EQ(panel->item_name->text, GameLanguage::GetWords(Row(1004).name));
  EXPECT_EQ(panel->item_content->text, GameLanguage::GetWords(Row(1004).content));
  EXPECT_FLOAT_EQ(panel->award_icon->localPosition().x, CollectionPanel::AwardIconX(award));
  Seconds(0.35f);
  EXPECT_FLOAT_EQ(panel->content_bg->localScale().x, 1);

  TapDetail("btn_multiple_get");
  Step(3);
  // The video claim pays the first price times the multiple. The product is taken in 64 bits so
  // that it cannot overflow an int.
  EXPECT_EQ(PD::coin, coin + int64_t(Row(1004).normal_first_price) * Row(1004).award_multiple);
  EXPECT_EQ(PD::normal_item_picture[3], 2);
  // Entry 1 is the second row, with 1003 on the left and 1004 on the right.
  EXPECT_FALSE(Shown(panel->normal_collect_list[1].right_new));
  EXPECT_EQ(PD::new_fish_count, 0);
  EXPECT_EQ(PlayedCount("gold"), 1);
  EXPECT_TRUE(Shown(panel->get_coin_effect));
  // isClick is the gate for taps. The claim shuts it until the card has shrunk away after 0.6 s,
  // so it is read again 0.65 s later.
  EXPECT_FALSE(panel->isClick);
  Seconds(0.65f);
  EXPECT_FALSE(Shown(panel->content_panel));
  EXPECT_FALSE(panel->isShowContent);
  EXPECT_TRUE(panel->isClick);
  // The text form joins the states with commas: 1001 was collected from the start, and 1004 at
  // index 3 has just gone from 1 to 2.
  EXPECT_EQ(PD::PictureText(PD::normal_item_picture).substr(0, 8), "2,0,0,2,");
}

TEST_F(CollectionPanelTest, PlainClaimWaitsForItsButtonAndPaysOnce) {
  Open(SomeFinds);
  const int64_t coin = PD::coin;
  Tap(panel->btn_golden->node());
  Tap(Card(10002));
  ASSERT_TRUE(panel->current_is_rare);
  engine::Node* get = Detail("btn_get");
  // The plain claim button comes in well after the card: still at scale 0 after 0.9 s, at full
  // size 0.45 s later.
  Seconds(0.9f);
  EXPECT_FLOAT_EQ(get->localScale().x, 0);
  boot->TapNode(get);  // not grown yet: nothing there to press
  Step(4);
  EXPECT_EQ(PD::coin, coin);
  Seconds(0.45f);
  EXPECT_FLOAT_EQ(get->localScale().x, 1);
  Tap(get);
  Step(8);
  // The plain claim pays the golden first price once, without the multiple.
  EXPECT_EQ(PD::coin, coin + Row(1002).rare_first_price);
  EXPECT_EQ(PD::rare_item_picture[1], 2);
  EXPECT_EQ(PD::new_fish_count, 0);  // entries new from an earlier run do not take it below zero
  EXPECT_FALSE(Shown(Card(10002)->Find("new")));
  Seconds(0.7f);
  EXPECT_FALSE(panel->isShowContent);
  // Opened again, the card shows the item as collected and offers no second award.
  Tap(Card(10002));
  EXPECT_FALSE(panel->can_get);
  EXPECT_EQ(panel->allready_collected->text, GameLanguage::GetWords(84));
}

// The detail card's closes frame by frame: a claim shrinks it over 0.6 s and takes taps again
// once it is gone, a plain close over 0.3 s. Under another screen they play on (and the album,
// put away, reopens its own gate); they end with the album.
TEST_F(CollectionPanelTest, DetailClosesKeepTheirFrames) {
  // What happens ten frames into the close: nothing, the home screen opened over the album, or the
  // album destroyed.
  enum class Cut { NONE, HIDE, DESTROY };
  for (const bool paid : {true, false}) {
    for (const Cut cut : {Cut::NONE, Cut::HIDE, Cut::DESTROY}) {
      SCOPED_TRACE(std::to_string(paid) + " " + std::to_string(static_cast<int>(cut)));
      Open(SomeFinds);
      CollectionPanel* p = panel;
      // After DESTROY the panel is gone, so the conditions below read p only while this reference
      // still tests true.
      const engine::Ref<engine::Node> alive(p->node());
      ASSERT_TRUE(p->ShowContentPanel(paid ? 1004 : 1001, false));
      // Long enough for the card and a new item's claim button to finish growing, so the frames
      // counted below belong to the close alone.
      Seconds(1.5f);
      ASSERT_EQ(p->content_bg->localScale().x, 1.f);
      support::FirstFrames f(boot->h());
      // Each mark keeps the first frame on which its condition held, and @- stands for one that
      // did not hold in the 60 frames run. On a plain close the coin effect is not on, so
      // effect_off is at 1.
      f.Mark("effect_off", [&] { return alive && !p->get_coin_effect->activeSelf(); })
          .Mark("card_gone", [&] { return alive && !p->content_panel->activeSelf(); })
          .Mark("not_showing", [&] { return alive && !p->isShowContent; })
          .Mark("gate", [&] { return alive && p->isClick; });
      if (paid)
        p->OnGetClick();
      else
        p->HideContentPanel();
      f.Run(10);
      if (cut == Cut::HIDE) UICenter::instance->OpenPanel("StartPanel", UIAnimType::NONE);
      if (cut == Cut::DESTROY) engine::Node::Destroy(p->node());
      f.Run(50);
      // The first index is paid, the second the cut. At 60 frames a second a plain close of 0.3 s
      // ends on frame 18 and a claim of 0.6 s on frame 36. Hiding after frame 10 opens the claim's
      // gate on frame 11. Destroying then leaves only what was already true: effect_off and gate
      // for the plain close, nothing for the claim.
      const char* want[2][3] = {
          {"effect_off@1 card_gone@18 not_showing@18 gate@1", "effect_off@1 card_gone@18 not_showing@18 gate@1",
           "effect_off@1 card_gone@- not_showing@- gate@1"},
          {"effect_off@36 card_gone@36 not_showing@36 gate@36", "effect_off@36 card_gone@36 not_showing@36 gate@11",
           "effect_off@- card_gone@- not_showing@- gate@-"},
      };
      EXPECT_EQ(f.Text(), want[paid][static_cast<int>(cut)]);
      // Ends this world before the next round boots its own; p and panel must not be used after
      // this.
      boot = nullptr;
      s.reset();
    }
  }
}

TEST_F(CollectionPanelTest, FailedVideoLeavesTheAwardWaiting) {
  support::HomeBoot::Options o;
  // With no video to show, the multiplied claim fails: coins and state stay as they were, the card
  // stays up and the gate is open for another try.
  o.ads = AdsNetwork::Mode::NO_FILL;
  Open(SomeFinds, o);
  const int64_t coin = PD::coin;
  Tap(Card(1004));
  TapDetail("btn_multiple_get");
  Step(5);
  EXPECT_EQ(PD::coin, coin);
  EXPECT_EQ(PD::normal_item_picture[3], 1);
  EXPECT_TRUE(panel->can_get);
  EXPECT_TRUE(panel->isShowContent);
  EXPECT_TRUE(panel->isClick);
  EXPECT_TRUE(Shown(Card(1004)->Find("new")));
}

TEST_F(CollectionPanelTest, CollectedLockedAndClosedCards) {
  Open(SomeFinds);
  const int64_t coin = PD::coin;
  // Not found yet: no card, the gate opens again.
  Tap(Card(1002));
  EXPECT_FALSE(panel->isShowContent);
  EXPECT_TRUE(panel->isClick);
  // Called directly, the method returns whether a card opened. 1002 is not found yet, 999 lies
  // below the first id, and 1001 + 36 is one past the last of 36.
  EXPECT_FALSE(panel->ShowContentPanel(1002, false));
  EXPECT_FALSE(panel->ShowContentPanel(999, false));
  EXPECT_FALSE(panel->ShowContentPanel(1001 + 36, true));

  // Collected: word 84 on the multiplied button, which only closes the card.
  Tap(Card(1001));
  ASSERT_TRUE(panel->isShowContent);
  EXPECT_EQ(panel->allready_collected->text, GameLanguage::GetWords(84));
  EXPECT_TRUE(Shown(panel->allready_collected->node()));
  EXPECT_FALSE(Shown(Detail("btn_multiple_get/get")));
  EXPECT_FALSE(Shown(panel->item_price->node()));
  // A new item's claim button would have grown in by now; a collected item's stays at scale 0.
  Seconds(1.5f);
  EXPECT_FLOAT_EQ(Detail("btn_get")->localScale().x, 0);
  TapDetail("btn_multiple_get");
  EXPECT_TRUE(panel->isClick);
  Seconds(0.35f);
  EXPECT_FALSE(panel->isShowContent);
  EXPECT_FALSE(Shown(panel->content_panel));
  EXPECT_EQ(PD::coin, coin);

  // A new item's card closed without claiming: the award stays, and the plain claim button of
  // that opening never grows on a card opened right after.
  Tap(Card(1004));
  TapDetail("btn_close");
  Seconds(0.35f);
  EXPECT_FALSE(panel->isShowContent);
  Tap(Card(1001));
  Seconds(1.5f);
  EXPECT_FLOAT_EQ(Detail("btn_get")->localScale().x, 0);
  EXPECT_EQ(PD::normal_item_picture[3], 1);
  EXPECT_EQ(PD::coin, coin);
}

TEST_F(CollectionPanelTest, SpeechStepsWhileTheCardIsShown) {
  Open(SomeFinds);
  Tap(Card(1001));
  ASSERT_TRUE(panel->isShowContent);
  // Each wait of 0.52 s sees one step of the text, and the fourth is back at a single dot.
  const std::string expected[] = {".", "..", "...", "."};
  for (const std::string& e : expected) {
    Seconds(0.52f);
    EXPECT_EQ(panel->allbert_said->text, e);
  }
}

TEST_F(CollectionPanelTest, FingerScrollsBothPagesInsideItsBandAndWithinTheRange) {
  Open(SomeFinds);
  // The grid's height at the top of the page. It rises as lower rows come into view, up to
  // normal_max_y.
  const float top = panel->normal_orgin.y;
  ASSERT_FLOAT_EQ(top, 650);
  // Below the band: nothing moves.
  Drag({150, 200, 250});
  EXPECT_FLOAT_EQ(GridY(), top);
  // Inside: the first frame takes the finger, the next ones move by its travel.
  Drag({700, 760, 900}, 540, false);
  EXPECT_FLOAT_EQ(GridY(), top + 200);
  // The hidden golden page moves along with the normal one.
  EXPECT_FLOAT_EQ(panel->golden->localPosition().y, top + 200);
  Drag({800}, 540, false);
  EXPECT_FLOAT_EQ(GridY(), top + 100);
  // Pulled past the top it stays at the top.
  Drag({400}, 540, true);
  EXPECT_FLOAT_EQ(GridY(), top);
  // With the finger forgotten, the next press starts from its own height and the gap between two
  // strokes does not count as travel.
  EXPECT_FLOAT_EQ(panel->last_finger_y, CollectionPanel::kNoFinger);
  // Up to the bottom in strokes; never past it.
  for (int i = 0; i < 12; ++i) Drag({400, 600, 800, 1000, 1200, 1400, 1600});
  // Each stroke travels 1600 - 400 = 1200, so twelve cover 14400, far more than the 6490 between
  // 650 and 7140. The wait lets the last glide run out.
  Seconds(2.f);
  EXPECT_FLOAT_EQ(GridY(), panel->normal_max_y);
  EXPECT_TRUE(panel->normal->GetChild(17)->activeSelf());
  EXPECT_FALSE(panel->normal->GetChild(0)->activeSelf());
}

// The wheel as a window delivers it: towards the player brings the lower rows up, a notch at
// a time, and neither end is passed.
TEST_F(CollectionPanelTest, MouseWheelScrollsThePageWithinTheRange) {
  Open(SomeFinds);
  const float top = panel->normal_orgin.y;
  auto wheel = [this](int notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = notches;
    // SDL gives the notches both as a whole number and as a float, so the made-up event fills in
    // both.
    e.wheel.preciseY = float(notches);
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    engine::Input::HandleSdlEvent(e);
    Step();
  };
  wheel(1);
  EXPECT_FLOAT_EQ(GridY(), top) << "already at the top";
  wheel(-1);
  EXPECT_FLOAT_EQ(GridY(), top + CollectionPanel::kWheelStep);
  EXPECT_FLOAT_EQ(panel->golden->localPosition().y, top + CollectionPanel::kWheelStep);
  wheel(-2);
  EXPECT_FLOAT_EQ(GridY(), top + 3 * CollectionPanel::kWheelStep);
  wheel(1);
  EXPECT_FLOAT_EQ(GridY(), top + 2 * CollectionPanel::kWheelStep);
  for (int i = 0; i < 40; ++i) wheel(-1);
  EXPECT_FLOAT_EQ(GridY(), panel->normal_max_y);
  EXPECT_TRUE(panel->normal->GetChild(17)->activeSelf()) << "the last rows are shown";
}

TEST_F(CollectionPanelTest, ReleasedDragGlidesToAStopAndIsNoTap) {
  Open(SomeFinds);
  const float top = panel->normal_orgin.y;
  // Pressed on card 1001 and dragged: no card opens on the release.
  const engine::Vec2 at = support::HomeBoot::CentreOf(Card(1001));
  Drag({at.y, at.y + 60, at.y + 120, at.y + 180}, at.x);
  EXPECT_FALSE(panel->isShowContent);
  // The drag's steady 60 a frame leaves a speed at the release. From here the page moves on
  // without a finger until that speed is exactly 0, and then has to hold still.
  const float released = GridY();
  EXPECT_GT(panel->fling_speed(), 0);
  Seconds(0.3f);
  const float gliding = GridY();
  EXPECT_GT(gliding, released);
  Seconds(3.f);
  EXPECT_FLOAT_EQ(panel->fling_speed(), 0);
  const float stopped = GridY();
  EXPECT_GT(stopped, gliding);
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(GridY(), stopped);
  EXPECT_GT(stopped, top);
  // While the card is up the page does not scroll.
  ASSERT_TRUE(panel->ShowContentPanel(1001, false));
  const float y = GridY();
  Drag({700, 900, 1100});
  EXPECT_FLOAT_EQ(GridY(), y);
}

TEST_F(CollectionPanelTest, TabsSwitchPagesAndResetTheScroll) {
  Open(SomeFinds);
  Drag({700, 900, 1100});
  ASSERT_GT(GridY(), panel->normal_orgin.y);
  Tap(panel->btn_golden->node());
  EXPECT_TRUE(Shown(panel->golden));
  EXPECT_FALSE(Shown(panel->normal));
  EXPECT_TRUE(Shown(panel->btn_normal_mask));
  EXPECT_FALSE(Shown(panel->btn_golden_mask));
  // The scroll is reset for the normal page too, though the tap has just hidden it.
  EXPECT_FLOAT_EQ(GridY(), panel->normal_orgin.y);
  EXPECT_TRUE(panel->isClick);
  // The page already shown: only the gate opens.
  Tap(panel->btn_golden->node());
  EXPECT_TRUE(Shown(panel->golden));
  EXPECT_TRUE(panel->isClick);
  Tap(Card(10002));
  EXPECT_TRUE(panel->isShowContent);
  EXPECT_TRUE(panel->current_is_rare);
  TapDetail("btn_close");
  Seconds(0.35f);
  Tap(panel->btn_normal->node());
  EXPECT_TRUE(Shown(panel->normal));
  EXPECT_FALSE(Shown(panel->golden));
}

TEST_F(CollectionPanelTest, NewFindsFromADigMarkTheirCards) {
  Open(SomeFinds);
  // The controller's registry of a dig's first finds tells the album by method code.
  GameManager* gm = GameManager::instance;
  // Each id is judged before the one RegisterNewFish call, which then marks both cards. 10036 is
  // the last golden card.
  gm->JudgeIsNew(1005);
  gm->JudgeIsNew(10036);
  gm->RegisterNewFish();
  for (int32_t id : {1005, 10036}) {
    SCOPED_TRACE(id);
    engine::Node* card = Card(id);
    EXPECT_TRUE(Shown(card->Find("new")));
    EXPECT_FALSE(card->Find("icon")->GetComponent<engine::Image>()->grey);
    EXPECT_EQ(TextAt(card, "name/Text"), GameLanguage::GetWords(Row(id > 10000 ? id - 9000 : id).name));
  }
  // Data the album cannot use is dropped.
  const Pebblekit::PanelArgs bad[] = {{}, {std::any(std::string("1006"))}, {std::any(int32_t(1001 + 36))},
                                      {std::any(int32_t(10001 + 36))}, {std::any(int32_t(900))}};
  // Code 1 marks a card as new and wants one int32_t id. The bad calls carry nothing, a string,
  // the id just past either page's end, and one below the first; 1006 must still read as not
  // found.
  for (const auto& data : bad) UICenter::instance->CallPanelMethod("CollectionPanel", 1, data);
  EXPECT_EQ(TextAt(Card(1006), "name/Text"), "???");
  // Code 2 takes the new mark off a card.
  UICenter::instance->CallPanelMethod("CollectionPanel", 2, {std::any(int32_t(1005))});
  EXPECT_FALSE(Shown(Card(1005)->Find("new")));
}

TEST_F(CollectionPanelTest, RebuildingKeepsOneGridAndOneHandlerPerCard) {
  Open(SomeFinds);
  // Runs the setup again on a built album. Rows left from the first build would raise the count
  // above 18, and a second handler on a button could pay the claim twice.
  UICenter::instance->CallPanelMethod("CollectionPanel", PanelCode(CollectionPanelMethod::INIT), {});
  Step(2);
  EXPECT_EQ(panel->normal->ChildCount(), 18);
  EXPECT_EQ(panel->golden->ChildCount(), 18);
  const int64_t coin = PD::coin;
  Tap(Card(1004));
  Seconds(1.4f);
  TapDetail("btn_get");
  Step(3);
  EXPECT_EQ(PD::coin, coin + Row(1004).normal_first_price);
}

// Rebuilt while scrolled down: the page goes back to its own top, and the finger can reach the
// first rows again.
TEST_F(CollectionPanelTest, RebuildWhileScrolledKeepsThePageTop) {
  Open(SomeFinds);
  const float top = panel->normal_orgin.y;
  Drag({700, 900, 1100});
  Seconds(2.f);
  // The page must be well away from its top before the rebuild, or the checks below would pass
  // without any reset.
  ASSERT_GT(GridY(), top + 300);
  UICenter::instance->CallPanelMethod("CollectionPanel", PanelCode(CollectionPanelMethod::INIT), {});
  Step(2);
  // Were the scrolled place taken as the new origin, the finger could no longer bring the first
  // rows back.
  EXPECT_FLOAT_EQ(panel->normal_orgin.y, top);
  EXPECT_FLOAT_EQ(GridY(), top);
  // These strokes pull 400 towards the top, scroll 400 down and pull 600 back, so the last one
  // presses against the upper limit.
  Drag({1100, 900, 700});
  Drag({700, 900, 1100});
  Drag({1100, 800, 500});
  Seconds(2.f);
  EXPECT_FLOAT_EQ(GridY(), top);
  EXPECT_TRUE(panel->normal->GetChild(0)->activeSelf()) << "the first row is on screen";
}

TEST_F(CollectionPanelTest, CloseReturnsHomeFromTheTop) {
  Open(SomeFinds);
  Drag({700, 900, 1100});
  Tap(panel->node()->Find("btn_close"));
  // Waits for the mask to go as well, since the home screen being current does not by itself show
  // that the change of screens is over.
  EXPECT_TRUE(boot->StepUntil([] { return UICenter::instance->IsCurrent("StartPanel") && !UICenter::instance->mask->activeSelf(); }, 60));
  Step(2);
  EXPECT_FALSE(panel->node()->activeSelf());
  // The album was left scrolled, and closing has put the page back to its top.
  EXPECT_FLOAT_EQ(GridY(), panel->normal_orgin.y);
  EXPECT_TRUE(boot->home()->isClick);
  EXPECT_FLOAT_EQ(boot->home()->node()->localPosition().x, 0);
}

// Drawn in the software renderer: the album page and the detail card.
// Each page counts its own finds, a new find and a tab switch included, in both languages.
TEST_F(CollectionPanelTest, EachPageCountsItsFinds) {
  Open(SomeFinds);
  const std::string total = std::to_string(panel->fish_count);
  auto progress = [this] { return TextAt(panel->node(), "progress"); };
  // New and collected items both count as found: 1001 and 1004 make 2 here, while the golden page
  // has only 10002.
  EXPECT_EQ(progress(), "Found 2 / " + total);
  Tap(panel->node()->Find("btn_golden"));
  EXPECT_EQ(progress(), "Found 1 / " + total);
  GameManager::instance->JudgeIsNew(10036);
  GameManager::instance->RegisterNewFish();
  EXPECT_EQ(progress(), "Found 2 / " + total);
  Tap(panel->node()->Find("btn_normal"));
  EXPECT_EQ(progress(), "Found 2 / " + total) << "the normal page's own count";
  GameLanguage::ChangeLanguage(GameLanguage::ch);
  UICenter::instance->OpenPanel("StartPanel", Pebblekit::UIAnimType::NONE);
  Step(2);
  UICenter::instance->OpenPanel("CollectionPanel", Pebblekit::UIAnimType::NONE);
  Step(2);
  EXPECT_EQ(progress(), "\u5df2\u53d1\u73b0 2 / " + total);
  // The language is shared by the whole program, so it is put back for the tests that expect
  // English.
  GameLanguage::ChangeLanguage(GameLanguage::en);
  // A list longer than the table counts only the table's items.
  EXPECT_EQ(CollectionPanel::FoundCount({1, 0, 2, 1}, 3), 2);
  EXPECT_EQ(CollectionPanel::FoundCount({1}, 3), 1);
}

TEST_F(CollectionPanelTest, LooksFinished) {
  Open(SomeFinds);
  std::shared_ptr<engine::SdlRenderer> renderer = engine::SdlRenderer::CreateOffscreen(540, 960);
  ASSERT_NE(renderer, nullptr);
  auto& rs = boot->h().world().Service<engine::RenderSystem>();
  const auto dir = std::filesystem::temp_directory_path() / "delvora-screens";
  std::filesystem::create_directories(dir);
  // The renderer is attached for one stepped frame and taken off again, so the frames spent
  // dragging and waiting are not drawn by it.
  auto shot = [&](const std::string& name) {
    rs.SetRenderer(renderer);
    Step();
    EXPECT_TRUE(renderer->SaveFrame(dir / name));
    rs.SetRenderer(nullptr);
  };
  // The finger stays down for the picture, which catches the page scrolled by 120 and not gliding.
  // The next Drag lifts it at the same height before the card is tapped.
  Drag({700, 760, 820}, 540, false);
  shot("collection_page.png");
  Drag({820});
  Tap(Card(1004));
  // Gives the card and its plain claim button time to grow in before the picture.
  Seconds(1.4f);
  shot("collection_card.png");
}

}  // namespace

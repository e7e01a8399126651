/*
 * Checks the home screen outside the tutorial, first through its static rules with plain tables,
 * then on a booted game. The fixture boots to the title, lets a test edit the loaded profile, and
 * opens the home screen, which reads that profile as it is built. Later edits to the static player
 * data do not redraw the screen by themselves, so tests follow them with a refresh call or a panel
 * message and then step frames. Taps need the screen's click gate open, and several tests assert
 * that before they press.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "data/PlayerDataManager.h"
#include "engine/render/Camera.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/NodeTools.h"
#include "framework/UICenter.h"
#include "game/GameManager.h"
#include "game/PlayerManager.h"
#include "platform/DesktopHost.h"
#include "screens/StartPanel.h"
#include "support/FirstFrames.h"
#include "support/HomeBoot.h"

namespace {

using Pebblekit::UIAnimType;
using Pebblekit::UICenter;
using PD = PlayerDataManager;

// With no wait running, the label is the spins left of three: process 1 gives 2/3. With a wait it
// is minutes and padded seconds, so 65 s reads 1:05. A wait that ends now or has ended gives no
// label, which is different from an empty one.
TEST(StartPanelRulesTest, TurntableLabel) {
  const int64_t now = 1'767'225'600;
  struct Case {
    int32_t process;
    int64_t turntable_time;
    std::optional<std::string> label;
  } cases[] = {
      {0, 0, "3/3"},         {1, 0, "2/3"},          {2, 0, "1/3"},      {0, now + 65, "1:05"},
      {0, now + 600, "10:00"}, {0, now + 9, "0:09"}, {0, now, std::nullopt}, {0, now - 5, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.turntable_time);
    EXPECT_EQ(StartPanel::TurntableLabel(c.process, c.turntable_time, now), c.label);
  }
}

TEST(StartPanelRulesTest, CoinIconSitsLeftOfTheTotalUntilItReachesTheEdge) {
  // The width is the step times the number of digits, commas not counted: 4 digits at -22 make
  // -88. Zero still counts as one digit.
  EXPECT_EQ(StartPanel::GetWidth(1000, -22), -88);
  EXPECT_EQ(StartPanel::GetWidth(0, 7), 7);
  // The icon sits at the width less 50, so 1000 gives -88 - 50 = -138 and twelve digits give -314.
  // Thirteen digits would give -336, but from there the position is held at -300.
  const std::pair<int64_t, float> cases[] = {
      {0, -72}, {1000, -138}, {999'999'999'999, -314}, {1'000'000'000'000, -300}};
  for (auto [coin, x] : cases) EXPECT_FLOAT_EQ(StartPanel::CoinIconX(coin), x) << coin;
}

TEST(StartPanelRulesTest, FirstPopupThatApplies) {
  using P = StartPanel::Popup;
  // The order is cash, new fish, rating. Cash needs both the event and an amount above zero,
  // otherwise the choice falls through to the next. Rating needs a count of 5 and also the event:
  // with it off, even 9 gives nothing.
  struct Case {
    bool dollar;
    float get_dollar;
    bool has_new;
    int32_t non_rate;
    P expected;
  } cases[] = {
      {true, 0.3f, true, 5, P::DOLLAR}, {false, 0.3f, true, 5, P::NEW_FISH}, {true, 0, true, 5, P::NEW_FISH},
      {true, 0, false, 5, P::RATE},     {true, 0, false, 4, P::NONE},        {false, 0, false, 9, P::NONE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StartPanel::FirstPopup(c.dollar, c.get_dollar, c.has_new, c.non_rate), c.expected)
        << c.dollar << " " << c.get_dollar << " " << c.has_new << " " << c.non_rate;
}

TEST(StartPanelRulesTest, CashBalanceHasTwoDecimals) {
  // A float such as 6.05 has no exact binary form, so the text has to round to cents and keep
  // trailing zeros.
  EXPECT_EQ(StartPanel::DollarText(1.2f), "$1.20");
  EXPECT_EQ(StartPanel::DollarText(0), "$0.00");
  EXPECT_EQ(StartPanel::DollarText(6.05f), "$6.05");
}

class StartPanelTest : public ::testing::Test {
 protected:
  // Boots to the title, lets prepare shape the loaded profile, then opens the home screen.
  void Home(const std::function<void()>& prepare = {}, support::HomeBoot::Options options = {}) {
    boot = std::make_unique<support::HomeBoot>(options);
    ASSERT_TRUE(boot->BootToTitle());
    // An empty std::function throws when called, so tests that pass no prepare step need this
    // guard.
    if (prepare) prepare();
    ASSERT_TRUE(boot->TitleToHome());
    home = boot->home();
    ASSERT_NE(home, nullptr);
  }
  std::string Current() const { return UICenter::instance->GetCurrentPanel().value_or(""); }
  void Step(int frames) { boot->h().Step(frames); }
  // Back to the home screen the way an overlay closes, unless it is on screen already.
  void BackHome() {
    // Reopening is skipped when the screen is already current, since some taps, such as those on
    // greyed tracks, open nothing.
    if (Current() != "StartPanel") UICenter::instance->OpenPanel("StartPanel", UIAnimType::NONE);
    Step(2);
  }
  // Asks for the whole chain of parents to be active, so it is also false for an active node on a
  // hidden screen.
  static bool Shown(engine::Node* n) { return n && n->activeInHierarchy(); }

  std::unique_ptr<support::HomeBoot> boot;
  StartPanel* home = nullptr;
  // Below the robot and above the tracks: nothing of the screen there takes the pointer.
  static constexpr engine::Vec2 kFreeArea{540, 880};
};

TEST_F(StartPanelTest, BindsEveryNodeOfItsLayout) {
  // Cleared before the boot, so that the error count below covers the building of this screen and
  // nothing earlier.
  engine::Log::ClearCaptured();
  Home();
  const void* nodes[] = {home->coin_text, home->coin_width, home->btn_collection, home->collection_new,
                         home->btn_turntable, home->btn_turntable_text, home->btn_treasure_chest, home->Level,
                         home->btn_fish_line_length, home->btn_fish_line_strength, home->btn_offline_income,
                         home->btn_fish_line_length_image, home->btn_fish_line_strength_image,
                         home->btn_offline_income_image, home->fish_line_length_attribute,
                         home->fish_line_strength_attribute, home->offline_income_attribute,
                         home->fish_line_length_cost, home->fish_line_strength_cost, home->offline_income_cost,
                         home->fish_line_length_cost_icon, home->fish_line_strength_cost_icon,
                         home->offline_income_cost_icon, home->length_level, home->strength_level,
                         home->offline_level, home->length_point, home->strength_point, home->offline_point,
                         home->btn_video_length, home->btn_video_strength, home->item_oil_up, home->item_weight_up,
                         home->item_golden_drill, home->item_oil_up_count, home->item_weight_up_count,
                         home->item_golden_drill_count, home->mark, home->btn_auto, home->auto_video_icon,
                         home->auto_count, home->btn_shop, home->shop_point, home->depth_text, home->teach_2,
                         home->teach_3, home->teach_4, home->teach_5, home->teach_6, home->teach_8,
                         home->teach_2_close, home->coin_icon};
  // On a failure the printed number is the zero-based position in the list above.
  for (size_t i = 0; i < std::size(nodes); ++i) EXPECT_NE(nodes[i], nullptr) << "node " << i;
  EXPECT_EQ(home->item_pos.size(), 3u);
  EXPECT_EQ(engine::Log::CountErrors(), 0);
  EXPECT_EQ(home->node()->Find("title")->GetComponent<engine::Text>()->text, "DELVORA");
  EXPECT_EQ(home->depth_text->text, "BEST 0m");
  EXPECT_EQ(home->coin_text->text, "1,000");
  EXPECT_FLOAT_EQ(home->coin_icon->localPosition().x, -138);
  EXPECT_FALSE(home->mark->activeSelf());  // nothing to pop up on a first start
  EXPECT_TRUE(home->isStart);
  EXPECT_EQ(home->btn_dollar, nullptr);  // no cash event for this install
  // The field is null here, so the node is looked up by name; whether it is absent or merely
  // inactive, Shown gives false.
  EXPECT_FALSE(Shown(home->node()->Find("btn_dollar")));
  EXPECT_FALSE(Shown(home->node()->Find("btn_share")));
}

TEST_F(StartPanelTest, CashButtonsShowFromStepSevenOnly) {
  // 6 and 7 are the two sides of the limit, 0 and 9 the far ends.
  for (int step : {0, 6, 7, 9}) {
    SCOPED_TRACE(step);
    Home([step] { PD::teach_process = step; }, {.install_source = "non-organic"});
    ASSERT_TRUE(PD::isDollar);
    ASSERT_NE(home->btn_dollar, nullptr);
    EXPECT_EQ(Shown(home->btn_dollar->node()), step > 6);
    EXPECT_EQ(Shown(home->btn_share), step > 6);
    // The balance is filled in even at the steps where its button is hidden.
    EXPECT_EQ(home->text_dollar->text, "$0.00");
    PD::current_dollar = 1.2f;
    // The balance was changed in the data alone; this message is what copies it into the label.
    home->CallPanelMethod(static_cast<int>(StartPanelMethod::SHOWDOLLAR), {});
    EXPECT_EQ(home->text_dollar->text, "$1.20");
    GameManager::instance->dollar_timer_text = "1:02:05";
    home->CallPanelMethod(static_cast<int>(StartPanelMethod::DOLLARTIMERTEXT), {});
    EXPECT_EQ(home->text_dollar_timer->text, "1:02:05");
    // The end of the event hides the button whatever the step, which shows at steps 7 and 9, where
    // it was up until now.
    home->CallPanelMethod(static_cast<int>(StartPanelMethod::DOLLAROVER), {});
    EXPECT_FALSE(Shown(home->btn_dollar->node()));
    boot.reset();
  }
}

TEST_F(StartPanelTest, TurntableButtonCountsDownAndRefills) {
  Home([] {
    support::SkipTutorial();
    PD::turntable_process = 1;
  });
  EXPECT_EQ(home->btn_turntable_text->text, "2/3");
  EXPECT_TRUE(home->btn_turntable->interactable);
  boot->h().clock().Set(1'767'300'000.0);
  // Process goes from 1 to 2 and then reaches 3, which sets the end time 5 minutes ahead of the
  // clock fixed above. The clock must be set first, since the end time is derived from it.
  PD::ChangeTurntableProcess();
  PD::ChangeTurntableProcess();  // the third spin of the cycle starts the wait
  ASSERT_GT(PD::turntable_time, 0);
  home->RefreshTurntable();
  EXPECT_FALSE(home->btn_turntable->interactable);
  EXPECT_EQ(home->btn_turntable_text->text, "5:00");
  // The clock is moved in relation to the stored end time, so 150.2 s before it should read 2:30
  // whatever the start was.
  boot->h().clock().Set(static_cast<double>(PD::turntable_time) - 150.2);
  Step(31);  // the refresh waits for half a second of frames, then runs every frame
  EXPECT_EQ(home->btn_turntable_text->text, "2:30");
  boot->h().clock().Set(static_cast<double>(PD::turntable_time) - 65.2);
  Step(1);
  EXPECT_EQ(home->btn_turntable_text->text, "1:05");
  EXPECT_FALSE(home->btn_turntable->interactable);
  // Exactly at the end time there is no countdown label left, and the next refresh refills: the
  // end time returns to 0, the label to 3/3 and the button to use.
  boot->h().clock().Set(static_cast<double>(PD::turntable_time));
  Step(1);
  EXPECT_EQ(home->btn_turntable_text->text, "3/3");
  EXPECT_TRUE(home->btn_turntable->interactable);
  EXPECT_EQ(PD::turntable_time, 0);
}

TEST_F(StartPanelTest, TapOnTheFreeAreaStartsADig) {
  Home([] { support::SkipTutorial(); });
  // The tap starts a dig only where no UI element takes the pointer, so the spot is checked before
  // it is relied on.
  ASSERT_FALSE(engine::Input::IsPointerOverUI(kFreeArea));
  // Set to true so that the false read after the tap proves that a dig by hand clears it.
  PlayerManager::instance->isAuto = true;
  boot->Tap(kFreeArea);
  EXPECT_EQ(Current(), "GamePanel");
  EXPECT_EQ(home->ad_game_count, 1);
  EXPECT_FALSE(home->isStart);
  EXPECT_FALSE(PlayerManager::instance->isAuto);
  // The camera moves to its digging size over time; after a second it has to have arrived, within
  // a thousandth.
  boot->h().StepSeconds(1.f);
  EXPECT_NEAR(engine::Camera::main()->orthographicSize, GameManager::instance->screen_size, 1e-3f);
}

TEST_F(StartPanelTest, ATapOnAButtonNeverStartsADig) {
  // Panels are opened by name, so the ones these buttons lead to are added before the boot.
  for (const char* name : {"OptionPanel", "CollectionPanel", "ShopPanel", "TurntablePanel"}) support::AddPlainPanel(name);
  Home(
      [] {
        support::SkipTutorial();
        PD::ChangeCoin(-PD::coin);  // the tracks are greyed but still take the tap
        // With no automatic digs left and no video to be had, the automatic-dig button cannot lead
        // to the game panel either.
        PD::auto_count = 0;
      },
      {.ads = AdsNetwork::Mode::NO_FILL});
  const char* buttons[] = {"btn_option",      "btn_collection", "btn_player_shop", "btn_turntable", "btn_auto",
                           "Level/fish_line_length", "Level/fish_line_strength", "Level/offline_income"};
  for (const char* path : buttons) {
    SCOPED_TRACE(path);
    // A closed gate would swallow the tap and the case would pass without testing anything.
    ASSERT_TRUE(home->isClick);
    boot->TapNode(home->node()->Find(path));
    Step(30);
    EXPECT_NE(Current(), "GamePanel");
    EXPECT_TRUE(home->isStart);
    BackHome();
  }
  // The cover over a show that is still deciding takes the tap too.
  home->mark->SetActive(true);
  boot->Tap(kFreeArea);
  EXPECT_NE(Current(), "GamePanel");
  // The same spot is tapped again without the cover, and now the dig starts, so it was the cover
  // that stopped the first tap.
  home->mark->SetActive(false);
  boot->Tap(kFreeArea);
  EXPECT_EQ(Current(), "GamePanel");
}

TEST_F(StartPanelTest, SixthStartAsksForAPage) {
  // Without automatic digs and without videos, the automatic-dig button counts a start and digs nothing.
  Home(
      [] {
        support::SkipTutorial();
        PD::auto_count = 0;
      },
      {.ads = AdsNetwork::Mode::NO_FILL});
  // Counts page requests in the whole call log since the boot, so the total only grows and the
  // first page shows as 1.
  auto pages = [this] {
    int n = 0;
    for (const std::string& c : boot->host().ads().calls()) n += c == "CreatePage";
    return n;
  };
  auto press = [this] {
    ASSERT_TRUE(home->isClick);
    boot->TapNode(home->btn_auto->node());
    Step(12);
  };
  for (int start = 1; start <= 5; ++start) {
    press();
    EXPECT_EQ(home->ad_game_count, start);
    EXPECT_EQ(pages(), 0);
  }
  // From the sixth start on every start asks; half of the asks show a page and restart the count.
  int asked_and_shown = 0;
  // The outcome of each ask is random, so the loop goes on until one shows a page. It allows 34
  // asks; at one chance in two, all of them failing is about 1 in 17 billion.
  for (int start = 6; start < 40 && asked_and_shown == 0; ++start) {
    const int before = home->ad_game_count;
    press();
    if (pages() == 1) {
      ++asked_and_shown;
      EXPECT_EQ(home->ad_game_count, 0);
    } else {
      // An ask that shows nothing keeps the count running, so the next start asks again.
      EXPECT_EQ(home->ad_game_count, before + 1);
    }
  }
  EXPECT_EQ(asked_and_shown, 1);
  EXPECT_EQ(Current(), "StartPanel");
}

TEST_F(StartPanelTest, AutomaticDigButton) {
  Home([] {
    support::SkipTutorial();
    PD::auto_count = 0;
  });
  EXPECT_TRUE(Shown(home->auto_video_icon));
  EXPECT_FALSE(Shown(home->auto_count->node()));
  boot->TapNode(home->btn_auto->node());
  Step(12);  // the video is watched at once
  EXPECT_EQ(Current(), "StartPanel");
  // The video grants between 3 and 8 automatic digs and starts none; the icon gives way to the
  // number, and it takes a second tap to dig.
  EXPECT_GE(PD::auto_count, 3);
  EXPECT_LE(PD::auto_count, 8);
  EXPECT_FALSE(Shown(home->auto_video_icon));
  EXPECT_TRUE(Shown(home->auto_count->node()));
  EXPECT_EQ(home->auto_count->text, std::to_string(PD::auto_count));
  EXPECT_TRUE(home->isClick);
  // Kept before the tap, because the grant is random and the dig must use up exactly one of it.
  const int left = PD::auto_count;
  boot->TapNode(home->btn_auto->node());
  Step(12);
  EXPECT_EQ(Current(), "GamePanel");
  EXPECT_TRUE(PlayerManager::instance->isAuto);
  EXPECT_EQ(PD::auto_count, left - 1);
}

TEST_F(StartPanelTest, FirstPopupOfAShow) {
  // The rows repeat the order of the popup rule on the real screen: each clears the reason that
  // won in the row above, so the next one gets its turn.
  struct Case {
    float get_dollar;
    bool has_new;
    int32_t non_rate;
    const char* panel;
  } cases[] = {
      {0.5f, true, 5, "GetDollarPanel"},
      {0, true, 5, "NewFishPanel"},
      {0, false, 5, "EvaluationPanel"},
      {0, false, 0, "StartPanel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panel);
    for (const char* name : {"GetDollarPanel", "NewFishPanel", "EvaluationPanel"}) support::AddPlainPanel(name);
    Home(
        [&c, this] {
          // The install's attribution answer opens the cash event a few frames after the title.
          ASSERT_TRUE(boot->StepUntil([] { return PD::isDollar; }, 120));
          support::SkipTutorial();
          // Set after the title and before the home screen, which decides on its popup when it is
          // shown.
          GameManager::instance->get_dollar = c.get_dollar;
          if (c.has_new) GameManager::instance->new_fish.Add(1001, 1);
          PD::non_rate_count = c.non_rate;
        },
        {.install_source = "non-organic"});
    // The switch in takes 0.3 s, the opener comes 0.32 s after the show.
    EXPECT_EQ(Current(), "StartPanel");
    // The home screen's own name in the table stands for no popup. The std::string makes this a
    // comparison of text; two char pointers would be compared by address.
    const bool popup = std::string(c.panel) != "StartPanel";
    // The cover is up only while a popup is due. It blocks taps in the 0.02 s between the end of
    // the switch and the opener, a little over one frame, which the 3 frames below outlast.
    EXPECT_EQ(home->mark->activeSelf(), popup);
    Step(3);
    EXPECT_EQ(Current(), c.panel);
    EXPECT_FALSE(home->mark->activeSelf());
    EXPECT_TRUE(home->isStart);
    // Only the rating request clears the count of digs towards it.
    EXPECT_EQ(PD::non_rate_count, std::string(c.panel) == "EvaluationPanel" ? 0 : c.non_rate);
    boot.reset();
  }
}

TEST_F(StartPanelTest, BoostersPackIntoTheSlots) {
  // Icons keep the order oil, cargo, drill and close up over missing ones: with oil and drill
  // only, the drill moves from slot 2 to slot 1.
  struct Case {
    int oil, cargo, drill;
    int slot_oil, slot_cargo, slot_drill;  // -1: hidden
  } cases[] = {
      {0, 0, 1, -1, -1, 0}, {1, 0, 1, 0, -1, 1}, {0, 1, 1, -1, 0, 1}, {2, 3, 4, 0, 1, 2}, {0, 0, 0, -1, -1, -1},
  };
  // One boot serves all rows, so ShowItem must also undo the row before: the last row has to hide
  // three icons that were just up.
  Home([] { support::SkipTutorial(); });
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.oil << c.cargo << c.drill);
    PD::item_oil_up_count = c.oil;
    PD::item_weight_up_count = c.cargo;
    PD::item_golden_drill_count = c.drill;
    home->ShowItem();
    const std::tuple<engine::Node*, engine::Text*, int, int> icons[] = {
        {home->item_oil_up, home->item_oil_up_count, c.oil, c.slot_oil},
        {home->item_weight_up, home->item_weight_up_count, c.cargo, c.slot_cargo},
        {home->item_golden_drill, home->item_golden_drill_count, c.drill, c.slot_drill}};
    for (auto [icon, count, value, slot] : icons) {
      EXPECT_EQ(icon->activeSelf(), slot >= 0);
      // A hidden icon has no slot, and -1 must not be used as an index into item_pos.
      if (slot < 0) continue;
      EXPECT_EQ(Pebblekit::AnchoredSlot(icon), home->item_pos[slot]);
      EXPECT_EQ(count->text, std::to_string(value));
    }
  }
}

TEST_F(StartPanelTest, CoinTotalPulsesAndRedraws) {
  Home([] { support::SkipTutorial(); });
  engine::Node* total = home->coin_text->node();
  PD::ChangeCoin(123'456);
  home->CallPanelMethod(static_cast<int>(StartPanelMethod::SHOWCOIN), {});
  // The pulse peaks after 0.2 s and ends after 0.4 s. The three waits end at 0.1, 0.22 and 0.47 s:
  // on the way up, just past the top, and after the end.
  boot->h().StepSeconds(0.1f);
  EXPECT_GT(total->localScale().x, 1.05f);
  EXPECT_EQ(home->coin_text->text, "1,000");  // redrawn at the top of the pulse
  boot->h().StepSeconds(0.12f);
  EXPECT_EQ(home->coin_text->text, "124,456");
  // Six digits at -22 each, less 50, put the icon at -182; it moves together with the redraw.
  EXPECT_FLOAT_EQ(home->coin_icon->localPosition().x, -22 * 6 - 50);
  boot->h().StepSeconds(0.25f);
  EXPECT_EQ(total->localScale(), engine::Vec3::One());
}

// The home screen's pulses frame by frame: the balance swells, is redrawn at the top and
// settles; the album button pops and shows its "new" mark at the top. They play out under
// another screen, and end with the home screen.
TEST_F(StartPanelTest, PulsesKeepTheirFrames) {
  enum class Cut { NONE, HIDE, DESTROY };
  struct Case {
    const char* what;
    // A pointer to a member function, so that the three pulses share one loop and differ only in
    // their data.
    void (StartPanel::*start)();
    bool album;
    float from, top;  // the payout's pulse holds the scale it finds, then settles
    const char* want;
  } cases[] = {{"balance", &StartPanel::ChangeCoin, false, 1.f, 1.2f, "top@12 shown@12 settled@24"},
               {"balance after a payout", &StartPanel::ShowCoinWithGet, false, 1.1f, 1.1f, "top@- shown@12 settled@24"},
               {"album", &StartPanel::ShowCollectNew, true, 1.f, 1.3f, "top@12 shown@12 settled@18"}};
  for (const Case& c : cases) {
    for (const Cut cut : {Cut::NONE, Cut::HIDE, Cut::DESTROY}) {
      SCOPED_TRACE(std::string(c.what) + " " + std::to_string(static_cast<int>(cut)));
      Home([] { support::SkipTutorial(); });
      StartPanel* p = home;
      // Guards each mark after the DESTROY cut, when the panel and its nodes may no longer be
      // read.
      const engine::Ref<engine::Node> alive(p->node());
      engine::Node* n = c.album ? p->btn_collection->node() : p->coin_text->node();
      n->SetLocalScale({c.from, c.from, c.from});
      ASSERT_FALSE(p->collection_new->activeSelf());
      // Gives the redraw something to show: the balance goes from 1,000 to 5,321 while the label
      // still holds the old text.
      PD::ChangeCoin(4'321);
      const std::string before = p->coin_text->text;
      support::FirstFrames f(boot->h());
      // A pulse that starts at its top scale would meet this mark at once, so it is ruled out and
      // reported as a dash. In the same way "settled" waits for "shown", because the scale is also
      // 1 before the pulse.
      f.Mark("top", [&] { return alive && std::abs(n->localScale().x - c.top) < 1e-4f && c.top != c.from; })
          .Mark("shown", [&] { return alive && (c.album ? p->collection_new->activeSelf() : p->coin_text->text != before); })
          .Mark("settled", [&] { return alive && f.Seen("shown") && n->localScale() == engine::Vec3::One(); });
      (p->*c.start)();
      // The cut comes at frame 5, before the top at frame 12, so all that follows happens under
      // the other screen or not at all. The 25 frames after it reach past the last mark at 24.
      f.Run(5);
      if (cut == Cut::HIDE) UICenter::instance->OpenPanel("CollectionPanel", UIAnimType::NONE);
      if (cut == Cut::DESTROY) engine::Node::Destroy(p->node());
      f.Run(25);
      EXPECT_EQ(f.Text(), cut == Cut::DESTROY ? "top@- shown@- settled@-" : c.want);
      boot.reset();
    }
  }
}

TEST_F(StartPanelTest, MarkersOfTheShopAndTheCollection) {
  support::AddPlainPanel("ShopPanel");
  Home([] {
    support::SkipTutorial();
    PD::new_fish_count = 1;
  });
  EXPECT_TRUE(Shown(home->collection_new));
  // The mark is up from the boot because of the new fish; it is taken down so that the pulse has
  // to bring it back.
  home->collection_new->SetActive(false);
  home->CallPanelMethod(static_cast<int>(StartPanelMethod::SHOWNEWCOLLECT), {});
  boot->h().StepSeconds(0.1f);
  EXPECT_GT(home->btn_collection->node()->localScale().x, 1.1f);
  EXPECT_FALSE(Shown(home->collection_new));
  // Together with the first wait this is 0.35 s: past the top at 0.2 s, where the mark appears,
  // and past the end at 0.3 s.
  boot->h().StepSeconds(0.25f);
  EXPECT_TRUE(Shown(home->collection_new));
  EXPECT_EQ(home->btn_collection->node()->localScale(), engine::Vec3::One());

  EXPECT_FALSE(Shown(home->shop_point));
  home->CallPanelMethod(static_cast<int>(StartPanelMethod::SHOWSHOPPOINT), {});
  EXPECT_TRUE(Shown(home->shop_point));
  home->CallPanelMethod(99, {});  // unknown codes are ignored
  boot->TapNode(home->btn_shop);
  Step(30);
  EXPECT_EQ(Current(), "ShopPanel");
  // Reads the node's own flag, since a check through the parents could be false just because
  // another screen covers this one.
  EXPECT_FALSE(home->shop_point->activeSelf());
}

TEST_F(StartPanelTest, OfflineChestAfterAnHourAway) {
  // The limit is strict: exactly an hour gives no chest, one second more gives the button and
  // opens its panel unasked.
  for (int32_t away : {3600, 3601}) {
    SCOPED_TRACE(away);
    support::AddPlainPanel("TreasureChestPanel");
    Home([away] {
      support::SkipTutorial();
      PD::logout_award_time = away;
    });
    const bool chest = away > 3600;
    EXPECT_EQ(Shown(home->btn_treasure_chest->node()), chest);
    Step(3);
    EXPECT_EQ(Current(), chest ? "TreasureChestPanel" : "StartPanel");
    EXPECT_FALSE(home->mark->activeSelf());
    // Clearing the time does not touch the button; the message after it makes the screen judge
    // again and hide it.
    PD::ResetLogoutAwardTime();
    home->CallPanelMethod(static_cast<int>(StartPanelMethod::JUDGELOGOUTAWARD), {});
    EXPECT_FALSE(Shown(home->btn_treasure_chest->node()));
    boot.reset();
  }
}

}  // namespace

/*
 * Drives the overlay that shows new finds one after another, from a booted game to the return of
 * the home screen. Finds are registered before the home screen is shown, which then opens the
 * overlay; each icon pops up, flies to the album button and counts as one flight. Some tests
 * sample positions and counters after a number of frames, others compare the first frame of each
 * event with a fixed line of text. The award tests call the panel's handlers directly instead of
 * tapping. Changing an animation's length therefore means working out the frame numbers again.
 */
#include "screens/NewFishPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/LoadConfigData.h"
#include "data/PlayerDataManager.h"
#include "engine/Audio.h"
#include "engine/ui/Button.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/UICenter.h"
#include "game/GameManager.h"
#include "screens/StartPanel.h"
#include "support/FirstFrames.h"
#include "support/HomeBoot.h"

namespace {

using Pebblekit::UIAnimType;
using Pebblekit::UICenter;
using PD = PlayerDataManager;

// Matches a part of the clip's name, so a folder in front of it does not matter. Counts what was
// played since the last ClearPlayed, which Home calls just before it shows the home screen.
int PlayedCount(const std::string& name) {
  const auto& played = engine::AudioSystem::Get().Played();
  return static_cast<int>(std::count_if(played.begin(), played.end(),
                                        [&name](const auto& r) { return r.clip.find(name) != std::string::npos; }));
}

class NewFishPanelTest : public ::testing::Test {
 protected:
  // Boots to the title, registers the given first finds as the last dig would, and shows the
  // home screen, which opens the overlay by itself when there are any.
  void Home(const std::vector<int32_t>& finds, support::HomeBoot::Options options = {}) {
    boot = std::make_unique<support::HomeBoot>(options);
    ASSERT_TRUE(boot->BootToTitle());
    support::SkipTutorial();
    PD::isAudio = true;
    // The finds must be in place before TitleToHome, because the home screen decides on its first
    // show whether to open the overlay.
    for (int32_t id : finds) GameManager::instance->JudgeIsNew(id);
    GameManager::instance->RegisterNewFish();
    engine::AudioSystem::Get().ClearPlayed();
    ASSERT_TRUE(boot->TitleToHome());
  }
  // Gives up after 60 frames, one second, and returns false. The panel has to exist and be the
  // current one, so callers may use GetPanel right after a true result.
  bool WaitForOverlay() {
    return boot->StepUntil(
        [] { return UICenter::GetPanel<NewFishPanel>() && UICenter::instance->IsCurrent("NewFishPanel"); }, 60);
  }
  void Step(int frames = 1) { boot->h().Step(frames); }
  void Seconds(float s) { boot->h().StepSeconds(s); }
  // Measured on the screen plane; z is ignored. Points 3 apart in x and 4 apart in y are 5 apart,
  // whatever their depth.
  static float Distance(engine::Vec3 a, engine::Vec3 b) { return std::hypot(a.x - b.x, a.y - b.y); }

  std::unique_ptr<support::HomeBoot> boot;
};

TEST_F(NewFishPanelTest, EachNewItemFliesIntoTheAlbumButtonThenTheHomeScreenIsBack) {
  Home({1003, 10002, 1007});
  ASSERT_TRUE(WaitForOverlay());
  NewFishPanel* p = UICenter::GetPanel<NewFishPanel>();
  StartPanel* home = boot->home();
  engine::Node* album = boot->HomeNode("btn_collection");
  engine::Node* icon = p->icon->node();
  EXPECT_EQ(p->current_fish_id, 1003);
  EXPECT_FALSE(home->isClick);
  EXPECT_TRUE(home->node()->activeSelf());  // the home screen stays under the overlay
  // The pop, then the flight: the icon ends at the album button, half its size.
  // Frames of 1/60 s: 12 of pop and 18 of flight per item.
  Step(11);
  EXPECT_NEAR(icon->localScale().x, 1.f, 0.1f);
  EXPECT_LT(Distance(icon->position(), p->icon_orgin), 1.f);
  // 27 frames since the wait: the icon is close to the button but has not landed, hence the
  // tolerance of 40 and a flight count still at 0.
  Step(16);
  EXPECT_LT(Distance(icon->position(), album->position()), 40.f);
  EXPECT_NEAR(icon->localScale().x, NewFishPanel::kFlyScale, 0.05f);
  EXPECT_EQ(p->flights(), 0);
  // Frame 31: the first flight has landed and the second item has taken its place.
  Step(4);
  EXPECT_EQ(p->flights(), 1);
  EXPECT_EQ(p->current_fish_id, 10002);
  EXPECT_EQ(PlayedCount("get_new_fish"), 1);
  Seconds(0.4f);
  EXPECT_TRUE(home->collection_new->activeSelf());
  // With the 0.4 s before it this makes 60 more frames, 91 in total, just past three items of 30
  // frames each.
  Seconds(0.6f);
  EXPECT_EQ(p->flights(), 3);
  EXPECT_EQ(PlayedCount("get_new_fish"), 3);
  Step(2);
  EXPECT_TRUE(UICenter::instance->IsCurrent("StartPanel"));
  EXPECT_FALSE(p->node()->activeSelf());
  EXPECT_TRUE(home->isClick);
  EXPECT_TRUE(home->isStart);
  EXPECT_FALSE(GameManager::instance->JudgeHasNew());
  EXPECT_EQ(PD::new_fish_count, 3);
  // The album states were set by the dig, not here.
  EXPECT_EQ(PD::normal_item_picture[2], 1);
  // The index is the id less the first id of its kind: 10002 is rare entry 1, as 1003 is normal
  // entry 2. The value 1 marks a find whose award is not yet taken; paying it makes it 2.
  EXPECT_EQ(PD::rare_item_picture[1], 1);
}

TEST_F(NewFishPanelTest, ShownWithNothingPendingGivesTheHomeScreenBackUnchanged) {
  Home({});
  Seconds(0.5f);
  ASSERT_TRUE(UICenter::instance->IsCurrent("StartPanel"));
  const int64_t coin = PD::coin;
  const std::string album = PD::PictureText(PD::normal_item_picture);
  UICenter::instance->OpenPanel("NewFishPanel", UIAnimType::SUPERIMPOSED);
  ASSERT_NE(UICenter::GetPanel<NewFishPanel>(), nullptr);
  // Checked without a step in between: with nothing to show, the panel hides itself while it is
  // being opened.
  EXPECT_FALSE(UICenter::GetPanel<NewFishPanel>()->node()->activeSelf());
  Step(2);
  EXPECT_TRUE(UICenter::instance->IsCurrent("StartPanel"));
  EXPECT_TRUE(boot->home()->isClick);
  EXPECT_EQ(UICenter::GetPanel<NewFishPanel>()->flights(), 0);
  EXPECT_EQ(PD::coin, coin);
  EXPECT_EQ(PD::PictureText(PD::normal_item_picture), album);
  EXPECT_EQ(PlayedCount("get_new_fish"), 0);
  // A second show with nothing pending behaves the same.
  UICenter::instance->OpenPanel("NewFishPanel", UIAnimType::SUPERIMPOSED);
  Step(2);
  EXPECT_TRUE(UICenter::instance->IsCurrent("StartPanel"));
}

TEST_F(NewFishPanelTest, OverADigItKeepsTheFindsForTheNextHomeScreen) {
  Home({});
  Seconds(0.5f);
  GameManager* gm = GameManager::instance;
  gm->JudgeIsNew(1003);
  // During a dig the overlay has to step aside without using up the find, so JudgeHasNew still
  // holds afterwards and the same find can be shown once the flag is cleared.
  gm->isOnDig = true;
  UICenter::instance->OpenPanel("NewFishPanel", UIAnimType::SUPERIMPOSED);
  Step(2);
  EXPECT_TRUE(UICenter::instance->IsCurrent("StartPanel"));
  EXPECT_TRUE(gm->JudgeHasNew());
  EXPECT_EQ(UICenter::GetPanel<NewFishPanel>()->flights(), 0);
  gm->isOnDig = false;
  UICenter::instance->OpenPanel("NewFishPanel", UIAnimType::SUPERIMPOSED);
  // About 18 frames: past the 12 of the pop and some 6 into the flight, with 12 still to go. The
  // full second waited further down would let a surviving flight land.
  Seconds(0.3f);
  // Switched away mid-flight: the flight stops and never hands the screen over later.
  UICenter::instance->OpenPanel("StartPanel", UIAnimType::NONE);
  UICenter::instance->OpenPanel("CollectionPanel", UIAnimType::LEFTTORIGHT);
  Seconds(1.f);
  EXPECT_TRUE(UICenter::instance->IsCurrent("CollectionPanel"));
  EXPECT_EQ(UICenter::GetPanel<NewFishPanel>()->flights(), 0);
}

TEST_F(NewFishPanelTest, AwardPaidHereIsPaidOnceAndTheAlbumKnows) {
  struct Case {
    bool video;
    int64_t multiple;
  } cases[] = {{false, 2}, {true, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.video);
    Home({1004});
    ASSERT_TRUE(WaitForOverlay());
    NewFishPanel* p = UICenter::GetPanel<NewFishPanel>();
    ASSERT_EQ(p->current_fish_id, 1004);
    // Set to 2 in the plain case as well, to show that GetCoin ignores it: the award is paid once
    // there, and three times after the video.
    p->current_price_multiple = c.multiple;
    const int64_t coin = PD::coin;
    const int64_t award = LoadConfigData::_Config_ResourcesManager.GetData(1004)->normal_first_price;
    EXPECT_EQ(NewFishPanel::FirstPrice(1004), award);
    // A rare id shares the row of its normal item: 10004 reads row 1004, but takes the rare price
    // from it. An id without a price, such as 1037 in the next check, gives 0.
    EXPECT_EQ(NewFishPanel::FirstPrice(10004), LoadConfigData::_Config_ResourcesManager.GetData(1004)->rare_first_price);
    EXPECT_EQ(NewFishPanel::FirstPrice(1001 + 36), 0);
    if (c.video)
      p->GetCoinByVideo();
    else
      p->GetCoin();
    Step(3);
    EXPECT_EQ(PD::coin, coin + award * (c.video ? c.multiple : 1));
    EXPECT_EQ(PD::normal_item_picture[3], 2);
    // Paying again finds nothing waiting.
    p->GetCoin();
    Step(3);
    EXPECT_EQ(PD::coin, coin + award * (c.video ? c.multiple : 1));
    Seconds(1.5f);
    EXPECT_TRUE(UICenter::instance->IsCurrent("StartPanel"));
    EXPECT_TRUE(boot->home()->isClick);
    // Dropped before the next Home, since assigning a new boot there would construct it while the
    // old one is still alive.
    boot.reset();
  }
}

// How a run is interrupted. The value is also the index into the want tables, so the order here
// and the order of their lines must stay the same.
enum class Cut { NONE, HIDE, DESTROY };

// Each item pops, then flies, and the flight's end brings the next one or the home screen. A
// switch away mid-flight stops it for good; the overlay destroyed mid-flight ends it quietly.
TEST_F(NewFishPanelTest, PopAndFlightKeepTheirFrames) {
  for (const Cut cut : {Cut::NONE, Cut::HIDE, Cut::DESTROY}) {
    SCOPED_TRACE(static_cast<int>(cut));
    Home({1003, 1007});
    ASSERT_TRUE(WaitForOverlay());
    NewFishPanel* p = UICenter::GetPanel<NewFishPanel>();
    StartPanel* home = boot->home();
    // Turns false once the node is destroyed. The conditions that read the panel test it first,
    // because p and icon point to nothing valid after that.
    const engine::Ref<engine::Node> alive(p->node());
    engine::Node* icon = p->icon->node();
    const engine::Vec3 from = p->icon_orgin;
    support::FirstFrames f(boot->h());
    f.Mark("popped1", [&] { return alive && p->current_fish_id == 1003 && icon->localScale().x == 1.f; })
        .Mark("flying1", [&] { return alive && p->current_fish_id == 1003 && Distance(icon->position(), from) > 1.f; })
        .Mark("landed1", [&] { return alive && p->flights() == 1; })
        .Mark("album", [&] { return home->btn_collection->node()->localScale().x > 1.01f; })
        .Mark("popped2", [&] { return alive && p->current_fish_id == 1007 && icon->localScale().x == 1.f; })
        .Mark("landed2", [&] { return alive && p->flights() == 2; })
        .Mark("home", [&] { return UICenter::instance->IsCurrent("StartPanel"); })
        .Mark("gate", [&] { return UICenter::instance->IsCurrent("StartPanel") && home->isClick; });
    // Stops one frame after the flight begins at 12 and well before it lands at 29, so both cuts
    // hit an icon in the air.
    f.Run(13);
    if (cut == Cut::HIDE) UICenter::instance->OpenPanel("StartPanel", UIAnimType::NONE);
    if (cut == Cut::DESTROY) engine::Node::Destroy(p->node());
    f.Run(77);
    // A dash means the event never came. Uncut, the second item repeats the first 30 frames later:
    // popped at 11 and 41, landed at 29 and 59. Hidden at 13, the home screen is current from 14
    // on. Destroyed, the overlay hands over to nobody.
    const char* want[] = {
        "popped1@11 flying1@12 landed1@29 album@30 popped2@41 landed2@59 home@59 gate@59",
        "popped1@11 flying1@12 landed1@- album@- popped2@- landed2@- home@14 gate@14",
        "popped1@11 flying1@12 landed1@- album@- popped2@- landed2@- home@- gate@-",
    };
    EXPECT_EQ(f.Text(), want[static_cast<int>(cut)]);
    EXPECT_EQ(static_cast<bool>(alive), cut != Cut::DESTROY);
    boot.reset();
  }
}

// Taking the award while the item pops: the card shrinks, then the icon flies to the album and
// the home screen takes over and pulses its balance; the pop's own flight never lands.
TEST_F(NewFishPanelTest, AwardFlightKeepsItsFrames) {
  for (const Cut cut : {Cut::NONE, Cut::HIDE, Cut::DESTROY}) {
    SCOPED_TRACE(static_cast<int>(cut));
    Home({1004});
    ASSERT_TRUE(WaitForOverlay());
    NewFishPanel* p = UICenter::GetPanel<NewFishPanel>();
    StartPanel* home = boot->home();
    const engine::Ref<engine::Node> alive(p->node());
    // Belongs to the home screen and outlives the overlay, so its condition needs no check of
    // alive.
    engine::Node* coin = home->coin_text->node();
    support::FirstFrames f(boot->h());
    f.Mark("card", [&] { return alive && p->bg->localScale().x == 0.f; })
        .Mark("coin", [&] { return coin->localScale().x > 1.01f; })
        .Mark("home", [&] { return UICenter::instance->IsCurrent("StartPanel"); })
        .Mark("gate", [&] { return UICenter::instance->IsCurrent("StartPanel") && home->isClick; })
        .Mark("hidden", [&] { return alive && !p->node()->activeSelf(); });
    p->CloseClick();
    p->GetCoin();
    // The card is gone at 18 and the icon needs 18 more frames, so a cut after 19 falls at the
    // start of the flight that would have ended at 36.
    f.Run(19);
    if (cut == Cut::HIDE) UICenter::instance->OpenPanel("StartPanel", UIAnimType::NONE);
    if (cut == Cut::DESTROY) engine::Node::Destroy(p->node());
    f.Run(41);
    const char* want[] = {
        "card@18 coin@37 home@36 gate@36 hidden@36",
        "card@18 coin@- home@20 gate@20 hidden@20",
        "card@18 coin@- home@- gate@- hidden@-",
    };
    EXPECT_EQ(f.Text(), want[static_cast<int>(cut)]);
    // The award's flight does not count as one of the item flights. The test of alive comes first
    // because p must not be read after the destroy.
    EXPECT_TRUE(!alive || p->flights() == 0);
    boot.reset();
  }
}

// Drawn in the software renderer over the home screen, while the first icon pops up.
TEST_F(NewFishPanelTest, LooksFinished) {
  Home({1010, 1011});
  ASSERT_TRUE(WaitForOverlay());
  std::shared_ptr<engine::SdlRenderer> renderer = engine::SdlRenderer::CreateOffscreen(540, 960);
  ASSERT_NE(renderer, nullptr);
  auto& rs = boot->h().world().Service<engine::RenderSystem>();
  const auto dir = std::filesystem::temp_directory_path() / "delvora-screens";
  std::filesystem::create_directories(dir);
  // Nine frames, inside the 12 of the pop, so the picture catches the icon while it is still
  // growing.
  Seconds(0.15f);
  // Attached for a single step, so just that frame is drawn, and detached again before the test
  // ends.
  rs.SetRenderer(renderer);
  Step();
  EXPECT_TRUE(renderer->SaveFrame(dir / "new_fish.png"));
  rs.SetRenderer(nullptr);
}

}  // namespace

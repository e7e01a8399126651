#include "screens/AccessPanel.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/PlayerDataManager.h"
#include "data/PlayerOptions.h"
#include "engine/render/Camera.h"
#include "engine/Input.h"
#include "engine/PrefStore.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/ArchivingBase.h"
#include "framework/PanelBase.h"
#include "framework/UICenter.h"
#include "game/GameManager.h"
#include "game/GroundManager.h"
#include "game/PlayerManager.h"
#include "game/TileData.h"
#include "screens/CollectionPanel.h"
#include "screens/GamePanel.h"
#include "screens/ItemCues.h"
#include "screens/LargeText.h"
#include "screens/OptionPanel.h"
#include "support/HomePanelTest.h"
#include "support/OverlayBoot.h"

namespace {

using PD = PlayerDataManager;
using support::OverlayBoot;

class AccessPanelTest : public support::HomePanelTest {
 protected:
  void Boot(const std::function<void()>& prepare = {}) { ASSERT_NO_FATAL_FAILURE(Home(prepare)); }
  void Open(const std::string& panel, const std::string& from, const std::string& button) {
    ASSERT_NE(HomePanelTest::Open<Pebblekit::PanelBase>(from, button, panel), nullptr) << panel;
  }
  void OpenAccess() {
    Open("OptionPanel", "StartPanel", "btn_option");
    Open("AccessPanel", "OptionPanel", "bg/btn_access");
  }
  void Press(const std::string& path) {
    ASSERT_TRUE(s->Tap("AccessPanel", path)) << path;
    s->Seconds(0.15f);
  }
  void TearDown() override { engine::Tween::SetCalm(false); }
};

TEST_F(AccessPanelTest, SwitchesFlipAreStoredAndShowTheirState) {
  Boot();
  OpenAccess();
  struct Case {
    const char* button;
    bool* value;
    const char* key;
  } cases[] = {{"bg/btn_motion", &PlayerOptions::reduceMotion, "rmotion"},
               {"bg/btn_colour", &PlayerOptions::colourSafe, "cbsafe"},
               {"bg/btn_text", &PlayerOptions::largeText, "bigtext"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    EXPECT_FALSE(*c.value);
    EXPECT_FALSE(engine::PrefStore::Current().HasKey(c.key));  // nothing chosen yet: no key
    for (bool expected : {true, false, true}) {
      Press(c.button);
      EXPECT_EQ(*c.value, expected);
      EXPECT_EQ(OverlayBoot::Shown(s->Find("AccessPanel", std::string(c.button) + "/open")), expected);
      EXPECT_EQ(OverlayBoot::Shown(s->Find("AccessPanel", std::string(c.button) + "/close")), !expected);
      EXPECT_EQ(Pebblekit::ArchivingBase::GetIntData(c.key, -1), expected ? 1 : 0);
    }
  }
  EXPECT_TRUE(engine::Tween::calm());
  EXPECT_FALSE(s->Shot("access_panel.png").empty());
  // Back to the options it was opened from, and from there home.
  ASSERT_TRUE(s->Tap("AccessPanel", "bg/btn_close"));
  EXPECT_TRUE(s->StepUntil([this] { return s->Current() == "OptionPanel"; }, 60));
  s->Seconds(0.25f);
  ASSERT_TRUE(s->Tap("OptionPanel", "bg/btn_close"));
  EXPECT_TRUE(s->StepUntil([this] { return s->Current() == "StartPanel"; }, 60));
}

// Reduced motion, seen frame by frame: pop-ups fade in over the same 0.2 s instead of growing,
// and the home screen's endless pulse stands still.
TEST_F(AccessPanelTest, ReducedMotionFadesPopUpsAndStillsPulses) {
  for (bool calm : {false, true}) {
    SCOPED_TRACE(calm ? "reduced motion" : "default");
    Boot([calm] {
      if (calm) PlayerOptions::ChangeReduceMotion();
    });
    engine::Node* hint = s->Find("StartPanel", "tap_hint");
    ASSERT_NE(hint, nullptr);
    float lo = 10, hi = 0;
    for (int i = 0; i < 60; ++i) {
      s->Step();
      lo = std::min(lo, hint->localScale().x);
      hi = std::max(hi, hint->localScale().x);
    }
    EXPECT_EQ(hi - lo > 0.02f, !calm) << lo << ".." << hi;

    ASSERT_TRUE(s->Tap("StartPanel", "btn_option"));
    // The button's press animation runs first; the pop-in starts with the panel.
    ASSERT_TRUE(s->StepUntil([this] { return s->Current() == "OptionPanel"; }, 30));
    engine::Node* bg = s->Find("OptionPanel", "bg");
    ASSERT_NE(bg, nullptr);
    s->Step(6);  // about half of the pop-in
    auto* group = bg->GetComponent<engine::CanvasGroup>();
    if (calm) {
      EXPECT_EQ(bg->localScale(), engine::Vec3::One());
      ASSERT_NE(group, nullptr);
      EXPECT_GT(group->alpha, 0.2f);
      EXPECT_LT(group->alpha, 0.8f);
    } else {
      EXPECT_GT(bg->localScale().x, 0.2f);
      EXPECT_LT(bg->localScale().x, 1.f);
      EXPECT_EQ(group, nullptr);
    }
    s->Seconds(0.2f);
    EXPECT_EQ(bg->localScale(), engine::Vec3::One());
    if (group) EXPECT_FLOAT_EQ(group->alpha, 1.f);
    // Closing takes the same time either way, and leaves the content ready for either way.
    ASSERT_TRUE(s->Tap("OptionPanel", "bg/btn_close"));
    s->Seconds(0.05f);
    EXPECT_EQ(s->Current(), "OptionPanel");
    s->Seconds(0.3f);
    EXPECT_EQ(s->Current(), "StartPanel");
    EXPECT_EQ(bg->localScale(), (engine::Vec3{0, 0, 0}));
    if (group) EXPECT_FLOAT_EQ(group->alpha, 1.f);
  }
}

// Colour-blind-safe items, on the picture: every ground item shows a black-and-white shape of
// its outline colour's band, golden ones a mark of their own; with the option off, none.
TEST_F(AccessPanelTest, ColourSafeItemsCarryAShapeLegibleInGrey) {
  for (bool safe : {false, true}) {
    SCOPED_TRACE(safe ? "colour-safe" : "default");
    Boot([safe] {
      if (safe) PlayerOptions::ChangeColourSafe();
    });
    GroundManager& g = *GroundManager::instance;
    // Laid out again after the option is known, as the next dig's ground is.
    g.OnRefreshGround();
    ASSERT_TRUE(s->StepUntil([&g] { return !g.isRefresh && g.ground_list.size() == 7; }, 30));
    // A golden one in the middle column, to see its mark.
    ASSERT_TRUE(g.ground_list[1].tile[2]);
    g.ground_list[1].tile[2]->ChangeRareItem(1, 10004);
    // The ground alone: the home screen's buttons would cover some items.
    Pebblekit::UICenter::instance->node()->SetActive(false);
    const std::string shot = s->Shot(safe ? "cues_on.png" : "cues_off.png");
    ASSERT_FALSE(shot.empty());
    SDL_Surface* raw = IMG_Load(shot.c_str());
    ASSERT_NE(raw, nullptr);
    SDL_Surface* pic = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    auto grey = [pic](int x, int y) {
      const Uint32 p = static_cast<const Uint32*>(pic->pixels)[y * pic->pitch / 4 + x];
      return 0.299f * ((p >> 16) & 255) / 255.f + 0.587f * ((p >> 8) & 255) / 255.f + 0.114f * (p & 255) / 255.f;
    };
    engine::Camera* cam = engine::Camera::main();
    ASSERT_NE(cam, nullptr);
    int cues = 0, marks = 0;
    for (int row = 0; row < 3; ++row)
      for (const auto& td : g.ground_list[row].tile) {
        if (!td || !td->item || td->item_id < 1001) continue;
        engine::Node* cue = td->item->Find("cue");
        engine::Node* mark = td->item->Find("golden_mark");
        if (!safe) {
          EXPECT_FALSE(OverlayBoot::Shown(cue));
          EXPECT_FALSE(OverlayBoot::Shown(mark));
          continue;
        }
        ASSERT_TRUE(OverlayBoot::Shown(cue)) << td->item_id;
        EXPECT_EQ(cue->GetComponent<engine::SpriteRenderer>()->sprite, engine::Sprites::Get("art/items/cue/band_1"));
        EXPECT_EQ(OverlayBoot::Shown(mark), td->item_id > 10000) << td->item_id;
        for (engine::Node* n : {cue, mark}) {
          if (!OverlayBoot::Shown(n)) continue;
          // In grey, the cue's own square holds both near-black and near-white.
          const engine::Vec2 c = cam->WorldToScreen(n->position());
          const float k = pic->w / engine::Camera::kCanvasWidth;
          const int px = static_cast<int>(c.x * k), py = static_cast<int>(c.y * k);
          const int half = static_cast<int>(0.45f * cam->CanvasScale() * k);
          float dark = 1, light = 0;
          for (int y = py - half; y <= py + half; ++y)
            for (int x = px - half; x <= px + half; ++x) {
              if (x < 0 || y < 0 || x >= pic->w || y >= pic->h) continue;
              dark = std::min(dark, grey(x, y));
              light = std::max(light, grey(x, y));
            }
          EXPECT_LT(dark, 0.2f) << n->name() << " of " << td->item_id;
          EXPECT_GT(light, 0.85f) << n->name() << " of " << td->item_id;
          ++(n == cue ? cues : marks);
        }
      }
    SDL_FreeSurface(pic);
    if (safe) {
      EXPECT_GT(cues, 2);
      EXPECT_EQ(marks, 1);
    }
  }
}

// A picture read back as grey levels, 0 black to 1 white.
class GreyPicture {
 public:
  explicit GreyPicture(const std::string& png) {
    if (SDL_Surface* raw = IMG_Load(png.c_str())) {
      pic_ = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(raw);
    }
  }
  ~GreyPicture() { SDL_FreeSurface(pic_); }
  GreyPicture(const GreyPicture&) = delete;
  GreyPicture& operator=(const GreyPicture&) = delete;
  bool ok() const { return pic_ != nullptr; }
  int w() const { return pic_->w; }
  int h() const { return pic_->h; }
  Uint32 At(int x, int y) const { return static_cast<const Uint32*>(pic_->pixels)[y * pic_->pitch / 4 + x]; }
  float Grey(int x, int y) const {
    const Uint32 p = At(x, y);
    return (0.299f * ((p >> 16) & 255) + 0.587f * ((p >> 8) & 255) + 0.114f * (p & 255)) / 255.f;
  }
  // Darkest and lightest grey inside a canvas rectangle (1080 units wide, y down).
  std::pair<float, float> Range(const engine::Rect& canvas) const {
    const float k = static_cast<float>(pic_->w) / engine::Camera::kCanvasWidth;
    float dark = 1, light = 0;
    for (int y = static_cast<int>(canvas.y * k); y < static_cast<int>((canvas.y + canvas.h) * k); ++y)
      for (int x = static_cast<int>(canvas.x * k); x < static_cast<int>((canvas.x + canvas.w) * k); ++x) {
        if (x < 0 || y < 0 || x >= pic_->w || y >= pic_->h) continue;
        dark = std::min(dark, Grey(x, y));
        light = std::max(light, Grey(x, y));
      }
    return {dark, light};
  }
  // Pixels that differ from another picture of the same size outside a canvas rectangle.
  int DiffersOutside(const GreyPicture& other, const engine::Rect& canvas) const {
    const float k = static_cast<float>(pic_->w) / engine::Camera::kCanvasWidth;
    int n = 0;
    for (int y = 0; y < pic_->h; ++y)
      for (int x = 0; x < pic_->w; ++x) {
        const bool inside = x >= canvas.x * k - 1 && x <= (canvas.x + canvas.w) * k + 1 && y >= canvas.y * k - 1 &&
                            y <= (canvas.y + canvas.h) * k + 1;
        n += !inside && At(x, y) != other.At(x, y);
      }
    return n;
  }

 private:
  SDL_Surface* pic_ = nullptr;
};

// Where a golden mark sits: its node's rectangle on the canvas, or that spot on a card without one.
engine::Rect MarkSpot(engine::Node* host, engine::Vec2 at, float side) {
  const engine::Rect r = host->GetComponent<engine::RectTransform>()->WorldRect();
  return {r.x + r.w * 0.5f + at.x - side * 0.5f, r.y + r.h * 0.5f - at.y - side * 0.5f, side, side};
}

// Colour-blind-safe items in the album, on the picture in grey: a found golden card carries a
// mark of black and white, where a plain card at the same spot shows neither; with the option
// off the picture is that of the album as it always was (the option on changes nothing else).
TEST_F(AccessPanelTest, ColourSafeAlbumMarksGoldenCardsInGrey) {
  std::unique_ptr<GreyPicture> off_normal, off_golden;
  for (bool safe : {false, true}) {
    SCOPED_TRACE(safe ? "colour-safe" : "default");
    Boot([safe] {
      PD::RefreshNormalPicture(0, 2);
      PD::RefreshGoldenPicture(0, 2);
      if (safe) PlayerOptions::ChangeColourSafe();
    });
    Open("CollectionPanel", "StartPanel", "btn_collection");
    s->Seconds(1.f);  // slid fully in
    auto* album = Pebblekit::UICenter::instance->node()->Find("CollectionPanel")->GetComponent<CollectionPanel>();
    ASSERT_NE(album, nullptr);
    engine::Node* plain = album->CardOf(1001);
    ASSERT_NE(plain, nullptr);
    const engine::Rect plain_spot = MarkSpot(plain, CollectionPanel::kMarkAt, CollectionPanel::kMarkSide);
    auto normal = std::make_unique<GreyPicture>(s->Shot(safe ? "album_cues_on.png" : "album_cues_off.png"));
    ASSERT_TRUE(normal->ok());
    EXPECT_FALSE(OverlayBoot::Shown(plain->Find(ItemCues::kMarkName)));
    ASSERT_TRUE(s->Tap("CollectionPanel", "btn_golden"));
    s->Seconds(0.3f);
    engine::Node* golden = album->CardOf(10001);
    ASSERT_NE(golden, nullptr);
    const engine::Rect spot = MarkSpot(golden, CollectionPanel::kMarkAt, CollectionPanel::kMarkSide);
    auto gold = std::make_unique<GreyPicture>(s->Shot(safe ? "album_golden_cues_on.png" : "album_golden_cues_off.png"));
    ASSERT_TRUE(gold->ok());
    EXPECT_EQ(OverlayBoot::Shown(golden->Find(ItemCues::kMarkName)), safe);
    // A card not yet found tells nothing by colour: no mark.
    EXPECT_FALSE(OverlayBoot::Shown(album->CardOf(10002)->Find(ItemCues::kMarkName)));
    const auto [dark, light] = gold->Range(spot);
    const auto [plain_dark, plain_light] = normal->Range(plain_spot);
    EXPECT_LT(plain_light - plain_dark, 0.5f) << "a plain card's corner is of one tone";
    if (!safe) {
      off_normal = std::move(normal);
      off_golden = std::move(gold);
      continue;
    }
    EXPECT_LT(dark, 0.2f);
    EXPECT_GT(light, 0.85f);
    ASSERT_TRUE(off_normal && off_golden);
    EXPECT_EQ(normal->DiffersOutside(*off_normal, {0, 0, 0, 0}), 0) << "the plain page changed";
    EXPECT_EQ(gold->DiffersOutside(*off_golden, spot), 0) << "the golden page changed beyond the mark";
    EXPECT_GT(gold->DiffersOutside(*off_golden, {0, 0, 0, 0}), 0);
  }
}

// The same mark on the results' item pictures as they fly up: golden ones carry it, plain ones
// do not, and with the option off none does.
TEST_F(AccessPanelTest, ColourSafeResultsIconsMarkGoldenFinds) {
  for (bool safe : {false, true}) {
    SCOPED_TRACE(safe ? "colour-safe" : "default");
    Boot([safe] {
      PD::teach_process = 10;
      PD::auto_count = 5;  // the automatic dig starts without a video
      if (safe) PlayerOptions::ChangeColourSafe();
    });
    ASSERT_TRUE(s->Tap("StartPanel", "btn_auto"));
    ASSERT_TRUE(s->StepUntil([] { return GameManager::instance && GameManager::instance->isOnDig; }, 60 * 8));
    PlayerManager& pm = *PlayerManager::instance;
    pm.normal_list = {1004};
    pm.rare_list = {10004};
    pm.GameOver();
    GamePanel* p = Pebblekit::UICenter::GetPanel<GamePanel>();
    ASSERT_TRUE(s->StepUntil([p] { return p->results_running(); }, 60 * 15));
    // Each picture once, halfway up its flight.
    std::map<int32_t, bool> seen;
    for (int frame = 0; frame < 60 * 20 && p->results_running() && seen.size() < 2; ++frame) {
      s->Step();
      for (int i = 0; i < p->node()->ChildCount(); ++i) {
        engine::Node* icon = p->node()->GetChild(i);
        auto* image = icon->GetComponent<engine::Image>();
        if (!icon->activeInHierarchy() || image == nullptr || icon->name().rfind("fish_icon", 0) != 0) continue;
        const int32_t id = image->sprite == PD::GetItemIcon(10004) ? 10004 : image->sprite == PD::GetItemIcon(1004) ? 1004 : 0;
        if (id == 0 || seen.count(id)) continue;
        seen[id] = true;
        const bool marked = OverlayBoot::Shown(icon->Find(ItemCues::kMarkName));
        EXPECT_EQ(marked, safe && id == 10004) << id;
        if (!marked) continue;
        GreyPicture pic(s->Shot("results_cue.png"));
        ASSERT_TRUE(pic.ok());
        const auto [dark, light] = pic.Range(icon->Find(ItemCues::kMarkName)->GetComponent<engine::RectTransform>()->WorldRect());
        EXPECT_LT(dark, 0.2f);
        EXPECT_GT(light, 0.85f);
      }
    }
    EXPECT_EQ(seen.size(), 2u);
  }
}

// The new item screen's picture: the golden mark on a golden find only, legible in grey.
TEST_F(AccessPanelTest, ColourSafeNewItemMarksAGoldenFind) {
  for (int32_t id : {10002, 1003}) {
    SCOPED_TRACE(id);
    Boot([id] {
      PlayerOptions::ChangeColourSafe();
      GameManager::instance->JudgeIsNew(id);
      GameManager::instance->RegisterNewFish();
    });
    ASSERT_TRUE(s->StepUntil([this] { return s->Current() == "NewFishPanel"; }, 120));
    s->Seconds(0.1f);
    engine::Node* mark = s->Find("NewFishPanel", std::string("icon/") + ItemCues::kMarkName);
    EXPECT_EQ(OverlayBoot::Shown(mark), id > 10000);
    if (!OverlayBoot::Shown(mark)) continue;
    GreyPicture pic(s->Shot("new_item_cue.png"));
    ASSERT_TRUE(pic.ok());
    const auto [dark, light] = pic.Range(mark->GetComponent<engine::RectTransform>()->WorldRect());
    EXPECT_LT(dark, 0.2f);
    EXPECT_GT(light, 0.85f);
  }
}

// Larger text: side-screen labels grow where their rectangles have room, the others and the
// home screen keep their sizes, and turning it off gives every label its own size back.
TEST_F(AccessPanelTest, LargerTextGrowsSideScreenLabelsThatFit) {
  Boot([] { PlayerOptions::ChangeLargeText(); });
  auto size = [this](const std::string& panel, const std::string& path) {
    engine::Node* n = s->Find(panel, path);
    return n ? n->GetComponent<engine::Text>()->fontSize : -1.f;
  };
  const float home = size("StartPanel", "best");
  Open("OptionPanel", "StartPanel", "btn_option");
  struct Case {
    const char* path;
    float own;
    bool grows;
  } cases[] = {{"bg/sound/Text", 48, true}, {"bg/btn_privacy/Text", 46, true}, {"bg/ribbon/Text", 56, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_FLOAT_EQ(size("OptionPanel", c.path), c.grows ? std::round(c.own * LargeText::kGrowth) : c.own);
  }
  EXPECT_EQ(size("StartPanel", "best"), home);  // the home screen is not a side screen
  // The statistics' labels are nearly as tall as their boxes: room for the smaller step only.
  Open("StatsPanel", "OptionPanel", "bg/btn_stats");
  EXPECT_FLOAT_EQ(size("StatsPanel", "bg/depth_chart/title"), std::round(32 * LargeText::kSmallGrowth));
  EXPECT_FLOAT_EQ(size("StatsPanel", "bg/figures/digs/label"), std::round(30 * LargeText::kSmallGrowth));
  ASSERT_TRUE(s->Tap("StatsPanel", "bg/btn_close"));
  ASSERT_TRUE(s->StepUntil([this] { return s->Current() == "OptionPanel"; }, 60));
  s->Seconds(0.25f);
  // Off again, from the accessibility card: it shrinks back at once.
  Open("AccessPanel", "OptionPanel", "bg/btn_access");
  EXPECT_FLOAT_EQ(size("AccessPanel", "bg/ribbon/Text"), std::round(56 * LargeText::kGrowth));
  Press("bg/btn_text");
  EXPECT_FALSE(PlayerOptions::largeText);
  EXPECT_FLOAT_EQ(size("AccessPanel", "bg/ribbon/Text"), 56);
}

// The six cues are told apart by shape alone: their grey silhouettes differ pairwise.
TEST(ColourSafeCueArtTest, EveryBandHasItsOwnShape) {
  std::vector<std::vector<bool>> shapes;
  std::vector<std::string> names;
  for (int b = 1; b <= 5; ++b) names.push_back("band_" + std::to_string(b));
  names.push_back("golden");
  for (const std::string& n : names) {
    const std::string path = std::string(DELVORA_ASSETS_DIR) + "/art/items/cue/" + n + ".svg";
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    ASSERT_NE(rw, nullptr) << path;
    SDL_Surface* raw = IMG_LoadSizedSVG_RW(rw, 48, 48);
    SDL_RWclose(rw);
    ASSERT_NE(raw, nullptr) << n;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    std::vector<bool> dark;
    for (int i = 0; i < s->w * s->h; ++i) {
      const Uint32 p = static_cast<const Uint32*>(s->pixels)[i];
      const float a = ((p >> 24) & 255) / 255.f;
      const float g = (0.299f * ((p >> 16) & 255) + 0.587f * ((p >> 8) & 255) + 0.114f * (p & 255)) / 255.f;
      dark.push_back(a > 0.5f && g < 0.5f);
    }
    SDL_FreeSurface(s);
    shapes.push_back(dark);
  }
  for (size_t i = 0; i < shapes.size(); ++i)
    for (size_t j = i + 1; j < shapes.size(); ++j) {
      size_t differ = 0;
      for (size_t k = 0; k < shapes[i].size(); ++k) differ += shapes[i][k] != shapes[j][k];
      EXPECT_GT(differ, shapes[i].size() / 12) << names[i] << " and " << names[j] << " look alike in grey";
    }
}

}  // namespace

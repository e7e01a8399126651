#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "data/ExtraWords.h"
#include "data/PlayerOptions.h"
#include "engine/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "shell/SaveNotice.h"
#include "support/LayoutCheck.h"
#include "support/ScreenTour.h"

namespace {

using support::LayoutItem;

// The strip about a save that cannot be written stays up on every screen for the whole run. It
// must hide nothing a player reads or presses there (the coin bars, the options and close
// buttons, the dig's bars), let every tap through, and be read itself: in English and in
// Chinese (two lines), on a phone at its two pixel sizes and in a 3:4 window.
constexpr support::Aspect kSizes[] = {{"540x960", 540, 960}, {"1080x1920", 1080, 1920}, {"3x4", 720, 960}};
constexpr GameLanguage::Language kLanguages[] = {GameLanguage::en, GameLanguage::ch};

struct Screen {
  const char* visit;
  // Items at the top of the screen the strip once lay over; each must be on screen, clear of it.
  std::vector<const char*> kept;
};
const Screen kScreens[] = {
    {"home", {"StartPanel/coin/coin", "StartPanel/btn_option", "StartPanel/best"}},
    {"dig", {"GamePanel/coin/coin", "GamePanel/gold_process"}},
    {"results", {"GamePanel/Get/ribbon/Text", "GamePanel/Get/btn_get"}},
    {"shop", {"ShopPanel/title/Text", "ShopPanel/btn_close"}},
    {"album", {"CollectionPanel/ribbon/Text", "CollectionPanel/btn_close"}},
};

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}
bool OfStrip(const LayoutItem& i) { return i.path.rfind("SaveNoticeStrip/", 0) == 0; }
bool Meet(const engine::Rect& a, const engine::Rect& b) {
  return std::min(a.x + a.w, b.x + b.w) > std::max(a.x, b.x) && std::min(a.y + a.h, b.y + b.h) > std::max(a.y, b.y);
}

class SaveStripLayoutTest : public ::testing::TestWithParam<std::tuple<size_t, size_t, size_t>> {};

TEST_P(SaveStripLayoutTest, TheStripHidesNothingOfTheScreenAndIsLegible) {
  const Screen& screen = kScreens[std::get<0>(GetParam())];
  const support::Aspect& size = kSizes[std::get<1>(GetParam())];
  const GameLanguage::Language language = kLanguages[std::get<2>(GetParam())];
  const auto& tour = support::ScreenTour();
  const auto visit = std::find_if(tour.begin(), tour.end(), [&](const auto& v) { return v.name == screen.visit; });
  ASSERT_NE(visit, tour.end()) << screen.visit;
  auto s = support::VisitScreen(*visit, size, [language] {
    if (language != GameLanguage::en) PlayerOptions::SetLanguage(language);
    ASSERT_NE(SaveNotice::Show({{SAVE_READ_ONLY, {"/home/player/.local/share/Pebblekit/Delvora/prefs.db"}}},
                               SaveNotice::Kind::STRIP),
              nullptr);
  });
  ASSERT_NE(s, nullptr) << screen.visit << " did not come up";
  s->Step(1);
  const auto png = std::filesystem::temp_directory_path() / "delvora-screens" / "save-strip" /
                   (std::string(screen.visit) + "_" + size.name + (language == GameLanguage::ch ? "_zh" : "") + ".png");
  const std::vector<LayoutItem> items = support::CollectLayout(s->h(), size.width, size.height, png);

  const auto back =
      std::find_if(items.begin(), items.end(), [](const LayoutItem& i) { return i.path == "SaveNoticeStrip/back"; });
  ASSERT_NE(back, items.end()) << "no strip on " << screen.visit;
  const engine::Rect strip = back->rect;
  const auto text =
      std::find_if(items.begin(), items.end(), [](const LayoutItem& i) { return i.path == "SaveNoticeStrip/back/Text"; });
  ASSERT_NE(text, items.end());
  EXPECT_TRUE(text->rect.y >= strip.y && text->rect.y + text->rect.h <= strip.y + strip.h)
      << "the text runs out of the strip: " << text->rect.y << "+" << text->rect.h << " in " << strip.y << "+" << strip.h;
  for (const char* kept : screen.kept) {
    const auto it = std::find_if(items.begin(), items.end(), [&](const LayoutItem& i) { return EndsWith(i.path, kept); });
    ASSERT_NE(it, items.end()) << kept << " is not on screen";
    EXPECT_FALSE(Meet(it->rect, strip)) << kept << " lies under the strip";
  }
  for (const LayoutItem& i : items) {
    if (!OfStrip(i) && i.kind != LayoutItem::Kind::IMAGE)
      EXPECT_FALSE(Meet(i.rect, strip)) << i.path << " \"" << i.text << "\" lies under the strip";
  }

  // The house rules: the strip's text legible and on screen, over nothing but the shop's crane.
  const engine::Vec2 canvas{engine::Canvas::kWidth, engine::Canvas::kWidth * size.height / size.width};
  for (const std::string& fault : support::CheckLayout(items, canvas))
    if (fault.find("SaveNoticeStrip") != std::string::npos) ADD_FAILURE() << fault;

  // A tap on the strip goes through it (to what lies under it, if anything).
  const engine::Vec2 on_strip{strip.x + strip.w * 0.5f, canvas.y - (strip.y + strip.h * 0.5f)};
  for (engine::Node* n = engine::EventSystem::Raycast(s->h().world(), on_strip); n; n = n->parent())
    EXPECT_NE(n->name(), "SaveNoticeStrip") << "the strip takes taps";
}

std::string Name(const ::testing::TestParamInfo<std::tuple<size_t, size_t, size_t>>& info) {
  return std::string(kScreens[std::get<0>(info.param)].visit) + "_" + kSizes[std::get<1>(info.param)].name +
         (kLanguages[std::get<2>(info.param)] == GameLanguage::ch ? "_zh" : "_en");
}

INSTANTIATE_TEST_SUITE_P(Screens, SaveStripLayoutTest,
                         ::testing::Combine(::testing::Range<size_t>(0, std::size(kScreens)),
                                            ::testing::Range<size_t>(0, std::size(kSizes)),
                                            ::testing::Range<size_t>(0, std::size(kLanguages))),
                         Name);

}  // namespace

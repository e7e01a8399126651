#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>

#include "data/PlayerOptions.h"
#include "support/LayoutCheck.h"
#include "support/ScreenTour.h"

namespace {

using support::Aspect;
using support::ScreenVisit;

// The ways a player can set the screens up: as they come, in Chinese, and in either language
// with every accessibility option on (larger text, colour-safe items, reduced motion).
struct Variant {
  const char* suffix;
  GameLanguage::Language language;
  bool options;
};
constexpr Variant kVariants[] = {{"", GameLanguage::en, false},
                                 {"_zh", GameLanguage::ch, false},
                                 {"_a11y", GameLanguage::en, true},
                                 {"_zh_a11y", GameLanguage::ch, true}};

// Every screen of the real game, in every window shape and variant: no text or button
// over another, all on screen, every text legible. The frames are kept under the temp folder
// for a look.
class ScreenLayoutTest : public ::testing::TestWithParam<std::tuple<size_t, size_t, size_t>> {};

TEST_P(ScreenLayoutTest, NothingOverlapsAndEveryTextIsLegible) {
  const ScreenVisit& visit = support::ScreenTour()[std::get<0>(GetParam())];
  const Aspect& aspect = support::kLayoutAspects[std::get<1>(GetParam())];
  const Variant& variant = kVariants[std::get<2>(GetParam())];
  auto s = support::VisitScreen(visit, aspect, [&variant] {
    if (variant.language != GameLanguage::en) PlayerOptions::SetLanguage(variant.language);
    if (!variant.options) return;
    PlayerOptions::ChangeLargeText();
    PlayerOptions::ChangeColourSafe();
    PlayerOptions::ChangeReduceMotion();
  });
  ASSERT_NE(s, nullptr) << visit.name << " did not come up";
  ASSERT_EQ(GameLanguage::current, variant.language);
  ASSERT_EQ(PlayerOptions::largeText, variant.options);
  const std::string suffix = variant.suffix;
  const auto png = std::filesystem::temp_directory_path() / "delvora-screens" / "layout" /
                   (visit.name + "_" + aspect.name + suffix + ".png");
  const auto faults = support::CheckScreen(s->h(), aspect, support::DefaultLayoutRules(), png);
  for (const auto& f : faults) ADD_FAILURE() << visit.name << " at " << aspect.name << suffix << ": " << f;
}

std::string Name(const ::testing::TestParamInfo<std::tuple<size_t, size_t, size_t>>& info) {
  std::string aspect = support::kLayoutAspects[std::get<1>(info.param)].name;
  for (char& c : aspect)
    if (c == '.') c = '_';
  return support::ScreenTour()[std::get<0>(info.param)].name + "_" + aspect + kVariants[std::get<2>(info.param)].suffix;
}

INSTANTIATE_TEST_SUITE_P(Tour, ScreenLayoutTest,
                         ::testing::Combine(::testing::Range<size_t>(0, support::ScreenTour().size()),
                                            ::testing::Range<size_t>(0, std::size(support::kLayoutAspects)),
                                            ::testing::Range<size_t>(0, std::size(kVariants))),
                         Name);

}  // namespace

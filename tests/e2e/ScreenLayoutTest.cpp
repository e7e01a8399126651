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

constexpr GameLanguage::Language kLanguages[] = {GameLanguage::en, GameLanguage::ch};

// Every screen of the real game, in every window shape and both languages: no text or button
// over another, all on screen, every text legible. The frames are kept under the temp folder
// for a look.
class ScreenLayoutTest : public ::testing::TestWithParam<std::tuple<size_t, size_t, size_t>> {};

TEST_P(ScreenLayoutTest, NothingOverlapsAndEveryTextIsLegible) {
  const ScreenVisit& visit = support::ScreenTour()[std::get<0>(GetParam())];
  const Aspect& aspect = support::kLayoutAspects[std::get<1>(GetParam())];
  const GameLanguage::Language language = kLanguages[std::get<2>(GetParam())];
  auto s = support::VisitScreen(visit, aspect, [language] {
    if (language != GameLanguage::en) PlayerOptions::SetLanguage(language);
  });
  ASSERT_NE(s, nullptr) << visit.name << " did not come up";
  ASSERT_EQ(GameLanguage::current, language);
  const std::string suffix = language == GameLanguage::en ? "" : "_zh";
  const auto png = std::filesystem::temp_directory_path() / "delvora-screens" / "layout" /
                   (visit.name + "_" + aspect.name + suffix + ".png");
  const auto faults = support::CheckScreen(s->h(), aspect, support::DefaultLayoutRules(), png);
  for (const auto& f : faults) ADD_FAILURE() << visit.name << " at " << aspect.name << suffix << ": " << f;
}

std::string Name(const ::testing::TestParamInfo<std::tuple<size_t, size_t, size_t>>& info) {
  std::string aspect = support::kLayoutAspects[std::get<1>(info.param)].name;
  for (char& c : aspect)
    if (c == '.') c = '_';
  return support::ScreenTour()[std::get<0>(info.param)].name + "_" + aspect + (std::get<2>(info.param) ? "_zh" : "");
}

INSTANTIATE_TEST_SUITE_P(Tour, ScreenLayoutTest,
                         ::testing::Combine(::testing::Range<size_t>(0, support::ScreenTour().size()),
                                            ::testing::Range<size_t>(0, std::size(support::kLayoutAspects)),
                                            ::testing::Range<size_t>(0, std::size(kLanguages))),
                         Name);

}  // namespace

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>

#include "support/LayoutCheck.h"
#include "support/ScreenTour.h"

namespace {

using support::Aspect;
using support::ScreenVisit;

// Every screen of the real game, in every window shape: no text or button over another, all on
// screen, every text legible. The frames are kept under the temp folder for a look.
class ScreenLayoutTest : public ::testing::TestWithParam<std::tuple<size_t, size_t>> {};

TEST_P(ScreenLayoutTest, NothingOverlapsAndEveryTextIsLegible) {
  const ScreenVisit& visit = support::ScreenTour()[std::get<0>(GetParam())];
  const Aspect& aspect = support::kLayoutAspects[std::get<1>(GetParam())];
  auto s = support::VisitScreen(visit, aspect);
  ASSERT_NE(s, nullptr) << visit.name << " did not come up";
  const auto png = std::filesystem::temp_directory_path() / "delvora-screens" / "layout" /
                   (visit.name + "_" + aspect.name + ".png");
  const auto faults = support::CheckScreen(s->h(), aspect, support::DefaultLayoutRules(), png);
  for (const auto& f : faults) ADD_FAILURE() << visit.name << " at " << aspect.name << ": " << f;
}

std::string Name(const ::testing::TestParamInfo<std::tuple<size_t, size_t>>& info) {
  std::string aspect = support::kLayoutAspects[std::get<1>(info.param)].name;
  for (char& c : aspect)
    if (c == '.') c = '_';
  return support::ScreenTour()[std::get<0>(info.param)].name + "_" + aspect;
}

INSTANTIATE_TEST_SUITE_P(Tour, ScreenLayoutTest,
                         ::testing::Combine(::testing::Range<size_t>(0, support::ScreenTour().size()),
                                            ::testing::Range<size_t>(0, std::size(support::kLayoutAspects))),
                         Name);

}  // namespace

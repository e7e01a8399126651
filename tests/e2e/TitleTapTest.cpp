#include <gtest/gtest.h>

#include "engine/Node.h"
#include "engine/World.h"
#include "framework/UICenter.h"
#include "screens/LogoPanel.h"
#include "screens/StartPanel.h"
#include "support/HomeBoot.h"

// The start-up figure "interactive title" is the first frame LogoPanel::AcceptsTap holds: it must
// hold only when a player's tap on the start button would really be taken.
namespace {

using Pebblekit::UICenter;

TEST(TitleTapTest, TheTitleTakesATapExactlyWhenItSaysSo) {
  support::HomeBoot boot;
  engine::World& w = boot.h().world();
  EXPECT_FALSE(LogoPanel::AcceptsTap(w)) << "no title before the gate has run";
  ASSERT_TRUE(boot.BootToTitle());
  ASSERT_TRUE(boot.StepUntil([&w] { return LogoPanel::AcceptsTap(w); }, 600));
  engine::Node* start = UICenter::instance->node()->Find("LogoPanel/btn_start");
  ASSERT_NE(start, nullptr);

  // Covered by the navigator's mask (a panel switch under way), the button takes nothing.
  UICenter::instance->mask->SetActive(true);
  EXPECT_FALSE(LogoPanel::AcceptsTap(w));
  UICenter::instance->mask->SetActive(false);
  ASSERT_TRUE(LogoPanel::AcceptsTap(w));

  // A real tap at that moment starts the game, and from then on the title takes no more.
  boot.TapNode(start);
  EXPECT_FALSE(LogoPanel::AcceptsTap(w));
  ASSERT_TRUE(boot.StepUntil(
      [] { return UICenter::GetPanel<StartPanel>() && UICenter::instance->IsCurrent("StartPanel"); }, 600));
  EXPECT_FALSE(LogoPanel::AcceptsTap(w));
}

}  // namespace

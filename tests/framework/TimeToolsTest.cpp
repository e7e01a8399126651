/*
 * Checks that the timestamp follows the installed clock, rounded to the nearest second, or in
 * milliseconds when the argument is true.
 */
#include "framework/TimeTools.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/Clock.h"

using Pebblekit::TimeTools;

TEST(TimeToolsTest, RoundsTheInjectedClock) {
  auto clock = std::make_shared<engine::FakeClock>(1'767'225'600.4);
  engine::Clock::Install(clock);
  EXPECT_EQ(TimeTools::GetCurrentTimestamp(false), 1'767'225'600);
  clock->Set(1'767'225'600.5);
  EXPECT_EQ(TimeTools::GetCurrentTimestamp(false), 1'767'225'601);
  EXPECT_EQ(TimeTools::GetCurrentTimestamp(true), 1'767'225'600'500);
  // The clock is installed globally, so the fake is removed afterwards.
  engine::Clock::Install(nullptr);
}

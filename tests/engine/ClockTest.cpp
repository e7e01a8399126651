/*
 * Checks that Clock::Now reads whichever clock was installed last, and that installing null brings
 * back the system clock. The choice is global, so a fake stays in use until the next Install.
 */
#include "engine/Clock.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using engine::Clock;

TEST(ClockTest, InstalledFakeClockIsWhatNowReads) {
  auto fake = std::make_shared<engine::FakeClock>(1000.5);
  Clock::Install(fake);
  EXPECT_DOUBLE_EQ(Clock::Now(), 1000.5);
  fake->Advance(2.25);
  EXPECT_DOUBLE_EQ(Clock::Now(), 1002.75);
  fake->Set(5);
  EXPECT_DOUBLE_EQ(Clock::Now(), 5);
  EXPECT_EQ(&Clock::Current(), fake.get());
}

TEST(ClockTest, InstallingNothingRestoresTheSystemClock) {
  Clock::Install(std::make_shared<engine::FakeClock>(0));
  Clock::Install(nullptr);
  EXPECT_NE(dynamic_cast<engine::SystemClock*>(&Clock::Current()), nullptr);
  EXPECT_GT(Clock::Now(), 1.6e9);  // after 2020: a real wall clock
}

// 20,454 days of 86,400 seconds after the Unix epoch, midnight UTC.
TEST(ClockTest, DefaultFakeClockStartsOnNewYear2026) {
  engine::FakeClock fake;
  EXPECT_DOUBLE_EQ(fake.NowSeconds(), 1'767'225'600.0);
}

}  // namespace

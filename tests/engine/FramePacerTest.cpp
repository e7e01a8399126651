#include "engine/FramePacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

// A clock that moves only when the pacer sleeps or yields, with a sleep that overshoots like a
// loaded machine's, and a record of what was asked.
struct FakeTime {
  double now = 100.0;
  double overshoot = 0.0015;
  double yield_cost = 0.0001;
  std::vector<double> sleeps;
  int yields = 0;

  FramePacer::Clock Clock() {
    return {[this] { return now; },
            [this](double s) {
              sleeps.push_back(s);
              now += s + overshoot;
            },
            [this] {
              ++yields;
              now += yield_cost;
            }};
  }
};

constexpr double kPeriod = 1.0 / 60.0;

TEST(FramePacerTest, FramesStartOnDeadlinesThatAdvanceByThePeriod) {
  FakeTime t;
  FramePacer pacer(kPeriod, t.Clock());
  EXPECT_EQ(pacer.Wait(), 0) << "the first frame goes at once";
  const double start = t.now;
  for (int frame = 1; frame <= 120; ++frame) {
    t.now += 0.004 + 0.003 * (frame % 3);  // the frame's own work, varying
    pacer.Wait();
    const double due = start + frame * kPeriod;
    // Never early, and late by at most one yield although every sleep overshoots.
    ASSERT_GE(t.now, due - 1e-9) << frame;
    ASSERT_LT(t.now - due, 2 * t.yield_cost) << frame;
  }
  // Sleeps stop short of the deadline by the margin; the rest is yielded.
  for (double s : t.sleeps) EXPECT_LT(s, kPeriod - FramePacer::kSpinMargin + 1e-9);
  EXPECT_GT(t.yields, 0);
}

TEST(FramePacerTest, LateFramesCatchUpAndAStallResyncs) {
  // One frame's work ends `late` past the next deadline; when do the two frames after it start?
  // Offsets are from `grid` (the run's start) or `end` (when the late frame ended).
  struct Case {
    const char* what;
    double late;
    bool from_end;
    double third, fourth;  // in periods
  };
  const Case cases[] = {
      {"a little late: the next comes sooner, back on the grid", 0.005, false, 3, 4},
      {"over a period late: the next goes at once, then the grid", 0.030, false, 2 + 0.030 / kPeriod, 4},
      {"a stall: no burst of frames, deadlines restart from its end", 0.5, true, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeTime t;
    t.overshoot = 0;
    FramePacer pacer(kPeriod, t.Clock());
    pacer.Wait();
    const double grid = t.now;
    pacer.Wait();
    t.now = grid + 2 * kPeriod + c.late;
    const double end = t.now;
    EXPECT_EQ(pacer.Wait(), 0) << "a late frame's successor never waits";
    const double base = c.from_end ? end : grid;
    pacer.Wait();
    EXPECT_NEAR(t.now, base + c.third * kPeriod, 2 * t.yield_cost);
    pacer.Wait();
    EXPECT_NEAR(t.now, base + c.fourth * kPeriod, 2 * t.yield_cost);
  }
}

TEST(FramePacerTest, ACoarseWaitOnlySleeps) {
  FakeTime t;
  t.overshoot = 0.001;
  FramePacer pacer(kPeriod, t.Clock());
  pacer.Wait();
  t.now += 0.002;
  pacer.Wait(false);
  EXPECT_EQ(t.yields, 0) << "an idle window burns no CPU spinning";
  ASSERT_EQ(t.sleeps.size(), 1u);
  EXPECT_NEAR(t.sleeps[0], kPeriod - 0.002, 1e-9);
}

TEST(FramePacerTest, ResetStartsAFreshRun) {
  FakeTime t;
  FramePacer pacer(kPeriod, t.Clock());
  pacer.Wait();
  pacer.Wait();
  pacer.Reset();
  const double before = t.now;
  EXPECT_EQ(pacer.Wait(), 0);
  EXPECT_EQ(t.now, before);
  EXPECT_NEAR(pacer.deadline(), before + kPeriod, 1e-9);
}

}  // namespace
}  // namespace engine

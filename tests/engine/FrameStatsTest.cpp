/*
 * Checks frame time statistics in two ways: against a plain reference that sorts the whole run,
 * and against small inputs whose answers can be worked out by hand. The long test gives the same
 * times to FrameStats and to a vector, then compares the two summaries through Exact and
 * ExpectNear. The others pin down rank and threshold rules and the JSON output.
 */
#include "engine/FrameStats.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>


namespace {

// Takes its own copy because it sorts. The list must not be empty: back() and the clamp in rank
// both need at least one value.
engine::FrameStats::Summary Exact(std::vector<double> t) {
  engine::FrameStats::Summary s;
  s.frames = static_cast<int64_t>(t.size());
  std::sort(t.begin(), t.end());
  // Nearest rank, counted from 1: for p = 0.5 and five values, ceil(2.5) = 3 picks index 2.
  auto rank = [&](double p) { return t[std::clamp<size_t>(size_t(std::ceil(p * double(t.size()))), 1, t.size()) - 1]; };
  s.p50 = rank(0.5);
  s.p90 = rank(0.9);
  s.p99 = rank(0.99);
  s.max = t.back();
  s.over25 = std::count_if(t.begin(), t.end(), [](double v) { return v > 25.0; });
  s.over50 = std::count_if(t.begin(), t.end(), [](double v) { return v > 50.0; });
  return s;
}

// The tolerance applies to the percentiles alone; the maximum and the counts must match whatever
// the run's length.
void ExpectNear(const engine::FrameStats::Summary& got, const engine::FrameStats::Summary& want, double tolerance) {
  EXPECT_EQ(got.frames, want.frames);
  EXPECT_NEAR(got.p50, want.p50, tolerance);
  EXPECT_NEAR(got.p90, want.p90, tolerance);
  EXPECT_NEAR(got.p99, want.p99, tolerance);
  EXPECT_DOUBLE_EQ(got.max, want.max);
  EXPECT_EQ(got.over25, want.over25);
  EXPECT_EQ(got.over50, want.over50);
}

}  // namespace

// Frame times of a long run, mostly 16.7 ms with a tail of slow frames and a few stalls.
TEST(FrameStatsTest, FiguresStayRightWhileMemoryStaysBounded) {
  std::mt19937_64 rng(17);
  std::lognormal_distribution<double> frame(std::log(16.7), 0.25);
  engine::FrameStats stats;
  std::vector<double> all;
  // One frame, a short run, a run that just fits in the kept frames, and one far beyond them. The
  // same object serves all four, so Clear must leave nothing behind.
  for (const size_t frames : {size_t{1}, size_t{1000}, engine::FrameStats::kKept, engine::FrameStats::kKept * 5 + 7}) {
    SCOPED_TRACE(frames);
    stats.Clear();
    all.clear();
    for (size_t i = 0; i < frames; ++i) {
      // About one frame in a thousand is a stall of 250 to 254 ms. That is too rare to move p99
      // but sets the maximum of the longer runs.
      const double ms = i % 997 == 3 ? 250.0 + double(i % 5) : frame(rng);
      stats.Add(ms);
      all.push_back(ms);
    }
    // Exact up to the kept frames; then within a bin (0.01 ms below 100 ms).
    ExpectNear(stats.Summarise(), Exact(all), frames <= engine::FrameStats::kKept ? 0 : 0.01);
    // The live window is always exact.
    const size_t window = std::min<size_t>(600, frames);
    ExpectNear(stats.SummariseLast(600), Exact(std::vector<double>(all.end() - std::ptrdiff_t(window), all.end())), 0);
    EXPECT_EQ(stats.count(), static_cast<int64_t>(frames));
  }
}

namespace engine {
namespace {

TEST(FrameStatsTest, PercentilesAreNearestRankAndCountsAreStrictlyOver) {
  FrameStats s;
  // 100 frames: 1..100 ms.
  for (int i = 100; i >= 1; --i) s.Add(i);
  const auto a = s.Summarise();
  EXPECT_EQ(a.frames, 100);
  EXPECT_EQ(a.p50, 50);
  EXPECT_EQ(a.p90, 90);
  EXPECT_EQ(a.p99, 99);
  EXPECT_EQ(a.max, 100);
  EXPECT_EQ(a.over25, 75);  // 25 itself is not over
  EXPECT_EQ(a.over50, 50);
  // The live window sees only the last frames.
  const auto last = s.SummariseLast(10);
  EXPECT_EQ(last.frames, 10);
  EXPECT_EQ(last.max, 10);
  EXPECT_EQ(last.over25, 0);
  // With no frames there is no value to rank; the summary just reports zero frames.
  EXPECT_EQ(FrameStats().Summarise().frames, 0);
}

TEST(FrameStatsTest, JsonCarriesEveryFigure) {
  FrameStats s;
  for (double v : {16.6, 16.7, 30.0, 60.0}) s.Add(v);
  const auto j = nlohmann::json::parse(FrameStats::ToJson(s.Summarise(), 123.4567, 3, {123.4567, 40.0}));
  EXPECT_EQ(j["frames"], 4);
  // Rank ceil(0.5 * 4) = 2, the second smallest value; there is no averaging with 30.
  EXPECT_DOUBLE_EQ(j["p50_ms"].get<double>(), 16.7);
  EXPECT_DOUBLE_EQ(j["max_ms"].get<double>(), 60.0);
  EXPECT_EQ(j["frames_over_25ms"], 2);
  EXPECT_EQ(j["frames_over_50ms"], 1);
  EXPECT_DOUBLE_EQ(j["first_frame_ms"].get<double>(), 123.457);
  EXPECT_EQ(j["rasters_after_startup"], 3);
  EXPECT_EQ(j["scene_first_frames_ms"].size(), 2u);
}

}  // namespace
}  // namespace engine

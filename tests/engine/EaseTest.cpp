/*
 * Checks the easing curves that turn a time from 0 to 1 into progress, and the lookup of a curve
 * by name. Evaluate clamps the time before it applies the curve, while the functions from
 * EaseFunctionOf are compared with it only inside the range. Some tests walk through every ease,
 * others pin single values or the overall shape.
 */
#include "engine/Ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Log.h"

namespace {

using engine::Ease;
using engine::Evaluate;

// Counts from 0 to IN_OUT_BOUNCE, so the enum has to stay without gaps and keep that value last;
// an ease added after it would escape these tests.
std::vector<Ease> AllEases() {
  std::vector<Ease> all;
  for (int i = 0; i <= static_cast<int>(Ease::IN_OUT_BOUNCE); ++i) all.push_back(static_cast<Ease>(i));
  return all;
}

TEST(EaseTest, EveryEaseStartsAtZeroAndEndsAtOneExactly) {
  for (Ease e : AllEases()) {
    const std::string name(engine::EaseName(e));
    EXPECT_EQ(Evaluate(e, 0.f), 0.f) << name;
    EXPECT_EQ(Evaluate(e, 1.f), 1.f) << name;
    EXPECT_EQ(Evaluate(e, -0.5f), 0.f) << name;  // clamped
    EXPECT_EQ(Evaluate(e, 3.f), 1.f) << name;
    // The bare functions agree with Evaluate inside the range.
    EXPECT_FLOAT_EQ(engine::EaseFunctionOf(e)(0.3f), Evaluate(e, 0.3f)) << name;
  }
}

// The values follow from the usual formulas: OUT_QUAD at 0.5 is 1 - 0.5 * 0.5 = 0.75, and
// IN_BOUNCE at 0.5 is 1 minus OUT_BOUNCE there, 1 - 0.765625 = 0.234375.
TEST(EaseTest, ValuesAtChosenTimes) {
  struct Case {
    Ease ease;
    float t, expected;
  };
  const Case cases[] = {
      {Ease::LINEAR, 0.25f, 0.25f},         {Ease::OUT_QUAD, 0.5f, 0.75f},
      {Ease::OUT_QUAD, 0.25f, 0.4375f},     {Ease::IN_QUAD, 0.5f, 0.25f},
      {Ease::IN_OUT_QUAD, 0.25f, 0.125f},   {Ease::IN_OUT_QUAD, 0.75f, 0.875f},
      {Ease::IN_CUBIC, 0.5f, 0.125f},       {Ease::OUT_CUBIC, 0.5f, 0.875f},
      {Ease::IN_OUT_CUBIC, 0.25f, 0.0625f}, {Ease::IN_OUT_QUART, 0.25f, 0.03125f},
      {Ease::IN_SINE, 0.5f, 0.2928932f},    {Ease::OUT_SINE, 0.5f, 0.7071068f},
      {Ease::IN_OUT_SINE, 0.25f, 0.1464466f}, {Ease::IN_EXPO, 0.5f, 0.03125f},
      {Ease::OUT_EXPO, 0.1f, 0.5f},         {Ease::OUT_EXPO, 0.5f, 0.96875f},
      {Ease::OUT_CIRC, 0.5f, 0.8660254f},   {Ease::OUT_BACK, 0.5f, 1.0876975f},
      {Ease::OUT_BOUNCE, 0.2f, 0.3025f},    {Ease::OUT_BOUNCE, 0.5f, 0.765625f},
      {Ease::OUT_BOUNCE, 0.9f, 0.988125f},  {Ease::IN_BOUNCE, 0.5f, 0.234375f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f) << engine::EaseName(c.ease) << " at " << c.t;
}

TEST(EaseTest, PlainCurvesNeverGoBackwardsAndBackOvershoots) {
  const Ease plain[] = {Ease::LINEAR,   Ease::IN_QUAD,  Ease::OUT_QUAD,    Ease::IN_OUT_QUAD, Ease::OUT_CUBIC,
                        Ease::OUT_EXPO, Ease::IN_EXPO,  Ease::IN_OUT_SINE, Ease::OUT_CIRC,    Ease::OUT_BOUNCE};
  for (Ease e : plain) {
    float prev = 0;
    for (int i = 1; i <= 200; ++i) {
      const float v = Evaluate(e, i / 200.f);
      // Bounce dips between its hops, the rest only rise.
      if (e != Ease::OUT_BOUNCE) EXPECT_GE(v, prev) << engine::EaseName(e) << " at " << i;
      EXPECT_LE(v, 1.f + 1e-6f) << engine::EaseName(e);
      prev = v;
    }
  }
  float peak = 0;
  // OUT_BACK peaks at about 1.10 near t = 0.58, then settles back to 1.
  for (int i = 0; i <= 100; ++i) peak = std::max(peak, Evaluate(Ease::OUT_BACK, i / 100.f));
  EXPECT_GT(peak, 1.09f);
  EXPECT_LT(peak, 1.11f);
}

TEST(EaseTest, NamesFromDataInAnySpelling) {
  struct Case {
    const char* name;
    Ease ease;
  };
  const Case cases[] = {{"OutQuad", Ease::OUT_QUAD},     {"OUT_QUAD", Ease::OUT_QUAD}, {"outquad", Ease::OUT_QUAD},
                        {"InOutSine", Ease::IN_OUT_SINE}, {"Linear", Ease::LINEAR},     {"OutExpo", Ease::OUT_EXPO},
                        {"out_bounce", Ease::OUT_BOUNCE}, {"OutBack", Ease::OUT_BACK}};
  engine::Log::ClearCaptured();
  for (const Case& c : cases) EXPECT_EQ(engine::EaseFromName(c.name), c.ease) << c.name;
  // OUT_QUAD is also the fallback for unknown names, so only the absence of errors proves that its
  // three spellings were recognised.
  EXPECT_EQ(engine::Log::CountErrors(), 0);
  for (Ease e : AllEases()) EXPECT_EQ(engine::EaseFromName(engine::EaseName(e)), e) << engine::EaseName(e);

  // An unknown name still yields a usable ease, and the logged error quotes it.
  EXPECT_EQ(engine::EaseFromName("Wobble"), Ease::OUT_QUAD);
  EXPECT_TRUE(engine::Log::HasCaptured("Wobble", engine::Log::Level::ERROR));
  EXPECT_EQ(engine::kDefaultEase, Ease::OUT_QUAD);
}

}  // namespace

/*
 * Seeds the shared generator and draws many times, to check the bounds of both Range overloads and
 * that a seed fixes the sequence. The state is static, so each test seeds before it draws and does
 * not depend on the tests run before it.
 */
#include "engine/Random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using engine::Random;

TEST(RandomTest, WholeNumbersIncludeBothEndsAndSwapReversedBounds) {
  struct Case {
    int a, b, lo, hi;
  };
  const Case cases[] = {{1, 6, 1, 6}, {6, 1, 1, 6}, {-2, 2, -2, 2}, {5, 5, 5, 5}};
  for (const Case& c : cases) {
    Random::Seed(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      const int v = Random::Range(c.a, c.b);
      ASSERT_GE(v, c.lo);
      ASSERT_LE(v, c.hi);
      seen.insert(v);
    }
    // The set size shows that no value was missed: {-2, 2} must give 2 + 2 + 1 = 5 distinct
    // numbers.
    EXPECT_EQ(static_cast<int>(seen.size()), c.hi - c.lo + 1) << c.a << ".." << c.b;
  }
}

TEST(RandomTest, FractionsStayInTheClosedRange) {
  Random::Seed(3);
  for (int i = 0; i < 10000; ++i) {
    const float v = Random::Range(2.f, -1.f);
    ASSERT_GE(v, -1.f);
    ASSERT_LE(v, 2.f);
    const float u = Random::Value();
    ASSERT_GE(u, 0.f);
    ASSERT_LE(u, 1.f);
  }
  EXPECT_EQ(Random::Range(4.f, 4.f), 4.f);
}

TEST(RandomTest, SameSeedSameSequence) {
  auto draw = [](uint64_t seed) {
    Random::Seed(seed);
    std::vector<float> v;
    for (int i = 0; i < 20; ++i) v.push_back(Random::Range(0, 1000) + Random::Value());
    return v;
  };
  EXPECT_EQ(draw(42), draw(42));
  EXPECT_NE(draw(42), draw(43));
}

}  // namespace

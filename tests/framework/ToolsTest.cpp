/*
 * Checks that coin amounts get a comma between groups of three digits.
 */
#include "framework/Tools.h"

#include <gtest/gtest.h>

using Pebblekit::Tools;

TEST(ToolsTest, CoinStringGroupsThousands) {
  struct Case {
    int64_t value;
    const char* text;
  };
  // The sign must not count as a digit: -100 has three digits and so gets no comma.
  for (const Case& c : {Case{0, "0"}, Case{7, "7"}, Case{999, "999"}, Case{1000, "1,000"}, Case{43200, "43,200"},
                        Case{100000, "100,000"}, Case{1234567, "1,234,567"},
                        Case{INT64_MAX, "9,223,372,036,854,775,807"}, Case{-1500, "-1,500"},
                        Case{-100, "-100"}}) {
    EXPECT_EQ(Tools::GetCoinString(c.value), c.text) << c.value;
  }
}

/*
 * Checks that a quality held in hundredths prints its sign, a leading zero where needed and two
 * decimals, down to INT_MIN, whose magnitude does not fit in an int.
 */
#include "settings_facts/format_quality.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using rorovidu::FormatQuality;
using rorovidu::kReadoutSize;

TEST(FormatQuality, ShowsHundredthsWithTwoPlaces) {
  const struct {
    int quality;
    const char* text;
  } kCases[] = {
      {40, "0.40"},    {-10, "-0.10"}, {100, "1.00"}, {5, "0.05"},
      {1234, "12.34"}, {0, "0.00"},    {-5, "-0.05"}, {INT_MIN, "-21474836.48"},
  };
  for (const auto& c : kCases) {
    char text[kReadoutSize];
    FormatQuality(text, c.quality);
    EXPECT_STREQ(text, c.text) << c.quality;
  }
}

}  // namespace

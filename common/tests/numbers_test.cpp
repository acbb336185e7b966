// common/tests/numbers_test.cpp — rounding, floor division and float formatting.
#include "common/numbers.h"

#include <limits>

#include <gtest/gtest.h>

namespace morlo {
namespace {

// Fixes the arithmetic and the number texts that callers can rely on. Ties round to the even
// neighbour, division rounds down, and the remainder follows from that. Three formatters are
// compared by exact text: format_float gives a short form that still shows a float, format_fixed
// limits the decimals, and format_general limits the significant digits.
TEST(RoundingTest, HalvesGoToEven) {
  EXPECT_EQ(round_to_whole(2.5), 2);
  EXPECT_EQ(round_to_whole(3.5), 4);
  EXPECT_EQ(round_to_whole(-2.5), -2);
  EXPECT_EQ(round_to_whole(2.6), 3);
}

TEST(FloorDivisionTest, RoundsTowardNegativeInfinityWithNonNegativeRemainder) {
  // -7 / 2 is -3.5, which floors to -4, and the remainder is -7 - (-4 * 2) = 1.
  EXPECT_EQ(floor_div(-7, 2), -4);
  EXPECT_EQ(floor_mod(-7, 2), 1);
  EXPECT_EQ(floor_div(7, 2), 3);
  // The remainder takes the sign of the divisor: 7 / -2 floors to -4, and 7 - 8 = -1.
  EXPECT_EQ(floor_mod(7, -2), -1);
  EXPECT_DOUBLE_EQ(floor_mod_real(-30.0, 360.0), 330.0);
  EXPECT_DOUBLE_EQ(floor_mod_real(725.0, 360.0), 5.0);
}

struct FormatCase {
  double value;
  const char* text;
};

class FormatFloatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatFloatTest, ShortestReprStyle) { EXPECT_EQ(format_float(GetParam().value), GetParam().text); }

// The rows sit on both sides of the switch to exponent form: 0.0001 stays plain while 0.00001 does
// not. Exponents have at least two digits, and negative zero keeps its sign.
INSTANTIATE_TEST_SUITE_P(Cases, FormatFloatTest, ::testing::Values(
    FormatCase{1.0, "1.0"}, FormatCase{0.1, "0.1"}, FormatCase{-2.5, "-2.5"}, FormatCase{1500.0, "1500.0"},
    FormatCase{0.0001, "0.0001"}, FormatCase{0.00001, "1e-05"}, FormatCase{1e16, "1e+16"},
    FormatCase{123456789012345.6, "123456789012345.6"}, FormatCase{1.5e-7, "1.5e-07"},
    FormatCase{std::numeric_limits<double>::infinity(), "inf"}, FormatCase{-0.0, "-0.0"}));

TEST(FormatFixedTest, RoundsAndTrimsTrailingZeros) {
  EXPECT_EQ(format_fixed(2.0, 2), "2.0");
  // 2.125 is exact in binary, so this is a true tie and goes to the even digit, 2.12. The row
  // above shows that trimming leaves one digit after the point.
  EXPECT_EQ(format_fixed(2.125, 2), "2.12");
  EXPECT_EQ(format_fixed(0.1 + 0.2, 3), "0.3");
}

struct GeneralRow {
  double v;
  int digits;
  const char* text;
};

class FormatGeneralTest : public testing::TestWithParam<GeneralRow> {};

TEST_P(FormatGeneralTest, MatchesThePercentGForm) {
  EXPECT_EQ(format_general(GetParam().v, GetParam().digits), GetParam().text);
}

// With 6 digits, 123456.5 is a tie that rounds to the even 123456, while 1234567.5 needs seven
// digits before the point and turns to exponent form. A digit count of 0 acts as 1, so 7.5 gives
// 8.
INSTANTIATE_TEST_SUITE_P(Rows, FormatGeneralTest,
                         testing::Values(GeneralRow{2.5, 6, "2.5"}, GeneralRow{0.1, 6, "0.1"},
                                         GeneralRow{1234567.5, 6, "1.23457e+06"}, GeneralRow{123456.5, 6, "123456"},
                                         GeneralRow{0.0001, 6, "0.0001"}, GeneralRow{0.00001234, 6, "1.234e-05"},
                                         GeneralRow{-2.25, 6, "-2.25"}, GeneralRow{100, 6, "100"},
                                         GeneralRow{1e100, 6, "1e+100"}, GeneralRow{3.14159, 3, "3.14"},
                                         GeneralRow{7.5, 0, "8"},
                                         GeneralRow{std::numeric_limits<double>::infinity(), 6, "inf"}));

}  // namespace
}  // namespace morlo

// common/tests/loose_test.cpp — the lenient value rules of stored documents.
#include "common/loose.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace morlo {
namespace {

// Pins down how loosely typed JSON values are read as numbers, whole numbers, truth values, text
// and colours. Two tables drive to_number and to_whole, where an empty optional means that the
// value cannot be read. The require_ calls raise ConversionError for such values. to_rgb uses both
// answers: an empty result for too few channels and an exception for a channel that is not a
// number.
struct NumberCase {
  const char* name;
  Json value;
  std::optional<double> expected;
};

class ToNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ToNumberTest, ReadsAsTheFloatConversionDoes) {
  auto got = to_number(GetParam().value);
  // Presence is asserted first, so the test stops before a value is compared with an expectation
  // that has none.
  ASSERT_EQ(got.has_value(), GetParam().expected.has_value());
  if (got) {
    EXPECT_DOUBLE_EQ(*got, *GetParam().expected);
  }
}

// Text may have outer spaces, a sign, an exponent, a trailing dot or a single underscore between
// digits. A doubled underscore, hex digits and empty text are refused, as are null and lists, even
// a list holding one number.
INSTANTIATE_TEST_SUITE_P(Cases, ToNumberTest, ::testing::Values(
    NumberCase{"integer", Json(3), 3.0},
    NumberCase{"float", Json(2.5), 2.5},
    NumberCase{"true", Json(true), 1.0},
    NumberCase{"false", Json(false), 0.0},
    NumberCase{"text", Json(" 1.5e2 "), 150.0},
    NumberCase{"text_signed", Json("-0.25"), -0.25},
    NumberCase{"text_plus", Json("+4"), 4.0},
    NumberCase{"text_trailing_dot", Json("7."), 7.0},
    NumberCase{"text_underscores", Json("1_000"), 1000.0},
    NumberCase{"bad_underscore", Json("1__0"), std::nullopt},
    NumberCase{"text_word", Json("abc"), std::nullopt},
    NumberCase{"empty", Json(""), std::nullopt},
    NumberCase{"hex", Json("0x10"), std::nullopt},
    NumberCase{"null", Json(nullptr), std::nullopt},
    NumberCase{"list", Json::array({1}), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ToNumberTest, TextsBeyondTheRangeOfADoubleReadAsInfinityOrZero) {
  EXPECT_EQ(*to_number(Json("1.5e999")), std::numeric_limits<double>::infinity());
  EXPECT_EQ(*to_number(Json("-2e400")), -std::numeric_limits<double>::infinity());
  // The mantissa shifts the exponent: 0.001e312 is 1e309, above the largest double of about
  // 1.8e308, although 312 alone does not decide it.
  EXPECT_EQ(*to_number(Json("0.001e312")), std::numeric_limits<double>::infinity());
  EXPECT_EQ(*to_number(Json("1e-999")), 0.0);
  // 250e-400 equals 2.5e-398, far below the smallest positive double, so it reads as zero and is
  // not refused.
  EXPECT_EQ(*to_number(Json("250e-400")), 0.0);
  // The exponent here does not fit a 64-bit integer, and the text must still read as infinity.
  EXPECT_EQ(*to_number(Json("12345678901234567890e99999999999999999999")), std::numeric_limits<double>::infinity());
}

TEST(ToNumberTest, InfinityAndNanTexts) {
  EXPECT_TRUE(std::isinf(*to_number(Json("-inf"))));
  // NaN compares unequal even to itself, so it needs isnan and could not be a row in the table
  // above.
  EXPECT_TRUE(std::isnan(*to_number(Json("NaN"))));
}

struct WholeCase {
  const char* name;
  Json value;
  std::optional<long long> expected;
};

class ToWholeTest : public ::testing::TestWithParam<WholeCase> {};

TEST_P(ToWholeTest, ReadsAsTheIntegerConversionDoes) { EXPECT_EQ(to_whole(GetParam().value), GetParam().expected); }

// Float values lose their fraction toward zero, so -2.9 gives -2 and not -3. Text must itself be
// written as an integer: " 42 " is accepted and "4.0" is refused.
INSTANTIATE_TEST_SUITE_P(Cases, ToWholeTest, ::testing::Values(
    WholeCase{"integer", Json(-3), -3},
    WholeCase{"float_truncates", Json(2.9), 2},
    WholeCase{"negative_float_truncates", Json(-2.9), -2},
    WholeCase{"true", Json(true), 1},
    WholeCase{"text", Json(" 42 "), 42},
    WholeCase{"text_float_refused", Json("4.0"), std::nullopt},
    WholeCase{"nan_refused", Json(std::nan("")), std::nullopt},
    WholeCase{"null", Json(nullptr), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RequireNumberTest, RaisesConversionErrorNamingTheValue) {
  EXPECT_THROW(require_number(Json("wide"), "x"), ConversionError);
  EXPECT_THROW(require_whole(Json(nullptr), "count"), ConversionError);
  EXPECT_EQ(require_whole(Json("5"), "count"), 5);
}

TEST(TruthyTest, FalseValuesAndTrueValues) {
  for (const Json& v : {Json(nullptr), Json(false), Json(0), Json(0.0), Json(""), Json::array(), Json::object()}) {
    EXPECT_FALSE(truthy(v)) << v.dump();
  }
  // Any non-empty text is true, even "0" and "False", and so is a container with one element,
  // whatever that element is.
  for (const Json& v : {Json(true), Json(-1), Json(0.5), Json("0"), Json("False"), Json::array({0}), Json{{"a", 0}}}) {
    EXPECT_TRUE(truthy(v)) << v.dump();
  }
}

TEST(ToTextTest, ShowsValuesAsTheTextConversion) {
  EXPECT_EQ(to_text(Json("a")), "a");
  EXPECT_EQ(to_text(Json(nullptr)), "None");
  EXPECT_EQ(to_text(Json(true)), "True");
  EXPECT_EQ(to_text(Json(3)), "3");
  // A float keeps its fraction in text, so 3.0 stays distinct from the integer 3.
  EXPECT_EQ(to_text(Json(3.0)), "3.0");
}

TEST(ToRgbTest, FirstThreeChannelsOrConversionError) {
  // The text "1" is converted like a number, and the fourth channel, 9, is ignored.
  auto rgb = to_rgb(Json::array({0.5, "1", 0, 9}));
  ASSERT_TRUE(rgb);
  EXPECT_EQ((*rgb)[1], 1.0);
  EXPECT_FALSE(to_rgb(Json::array({1, 2})));
  EXPECT_THROW(to_rgb(Json::array({1, "red", 0})), ConversionError);
}

}  // namespace
}  // namespace morlo

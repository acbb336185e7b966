// common/tests/color_spec_test.cpp — reading, packing and sampling of colour entries and fades.
#include "common/color_spec.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "common/loose.h"

namespace morlo {
namespace {

// Checks how colour entries are read, packed back to JSON and sampled as fades, and how a point in
// a box maps to a position from 0 to 1 along a fade. Parameterised suites run tables of named
// cases through one shared body, while plain tests cover exceptions, round trips and boxes without
// width or height. Sampled colours are compared with a small tolerance, packed entries as exact
// JSON. The primary colours below serve as stops, so a swapped or wrongly blended stop shows up in
// a distinct channel.
constexpr Rgb RED = {1.0, 0.0, 0.0};
constexpr Rgb GREEN = {0.0, 1.0, 0.0};
constexpr Rgb BLUE = {0.0, 0.0, 1.0};

// Stores the channels as floating-point numbers, which is why the exact JSON texts further down
// contain "1.0" rather than "1".
Json rgb_json(const Rgb& c) { return Json::array({c[0], c[1], c[2]}); }

// EXPECT rather than ASSERT lets the loop go on, so one run reports each wrong channel by its
// index.
void expect_rgb_near(const Rgb& got, const Rgb& want) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << "channel " << i;
}

// ---- directions ----------------------------------------------------------------------------------

struct DirectionCase {
  // Becomes the suffix of the test's name through the lambda at the end of the table, so it must
  // be unique there and consist of letters, digits and underscores.
  const char* name;
  // Held as Json rather than text so that null and a number can be fed in as well.
  Json input;
  const char* expected;
};

class NormalizeDirectionTest : public ::testing::TestWithParam<DirectionCase> {};

TEST_P(NormalizeDirectionTest, MapsAliasesAndFallsBackToH) {
  EXPECT_EQ(normalize_direction(GetParam().input), GetParam().expected);
}

// The table fixes that letter case and surrounding blanks do not matter ("  Diagonal_Rev \t" gives
// "d_rev") and that whatever is not a known alias, including null, a number and a 200-character
// text, falls back to "h" without an exception.
INSTANTIATE_TEST_SUITE_P(Cases, NormalizeDirectionTest, ::testing::Values(
    DirectionCase{"h", Json("h"), "h"},
    DirectionCase{"horizontal", Json("horizontal"), "h"},
    DirectionCase{"lr", Json("LR"), "h"},
    DirectionCase{"h_rev", Json("h_rev"), "h_rev"},
    DirectionCase{"horizontal_rev", Json("horizontal_rev"), "h_rev"},
    DirectionCase{"horizontal_reverse", Json("Horizontal_Reverse"), "h_rev"},
    DirectionCase{"rl", Json("rl"), "h_rev"},
    DirectionCase{"v", Json("v"), "v"},
    DirectionCase{"vertical", Json("VERTICAL"), "v"},
    DirectionCase{"tb", Json("TB"), "v"},
    DirectionCase{"v_rev", Json("v_rev"), "v_rev"},
    DirectionCase{"vertical_rev", Json("vertical_rev"), "v_rev"},
    DirectionCase{"vertical_reverse", Json("vertical_reverse"), "v_rev"},
    DirectionCase{"bt", Json("bt"), "v_rev"},
    DirectionCase{"d", Json("d"), "d"},
    DirectionCase{"diagonal", Json("diagonal"), "d"},
    DirectionCase{"diag", Json("diag"), "d"},
    DirectionCase{"tlbr", Json("TLBR"), "d"},
    DirectionCase{"d_rev", Json("d_rev"), "d_rev"},
    DirectionCase{"diagonal_rev_blanks", Json("  Diagonal_Rev \t"), "d_rev"},
    DirectionCase{"diag_rev", Json("diag_rev"), "d_rev"},
    DirectionCase{"trbl", Json("trbl"), "d_rev"},
    DirectionCase{"unknown_word", Json("sideways"), "h"},
    DirectionCase{"empty", Json(""), "h"},
    DirectionCase{"blanks_only", Json("   "), "h"},
    DirectionCase{"absent", Json(nullptr), "h"},
    DirectionCase{"number", Json(3), "h"},
    DirectionCase{"very_long", Json(std::string(200, 'v')), "h"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FadeDirectionTest, TablesFollowTheDesignerOrder) {
  // ASSERT ends the test on a wrong size, before the fixed indices below could read past the end.
  // Names, labels and titles are matched by index, so reordering one table means reordering the
  // others.
  ASSERT_EQ(FADE_DIRECTIONS.size(), 6u);
  EXPECT_EQ(FADE_DIRECTIONS[0], "h");
  EXPECT_EQ(FADE_DIRECTIONS[5], "d_rev");
  EXPECT_EQ(FADE_DIR_LABELS[4], "D\\");
  EXPECT_EQ(FADE_DIR_TITLES[5], "TR to BL");
  // Every name reads back as itself.
  for (std::string_view name : FADE_DIRECTIONS) EXPECT_EQ(direction_name(parse_direction(name)), name);
}

// ---- is_color_spec_fade ----------------------------------------------------------------------------

TEST(IsColorSpecFadeTest, CountsStopsAsStored) {
  EXPECT_TRUE(is_color_spec_fade(Json{{"stops", {rgb_json(RED), rgb_json(BLUE)}}}));
  // Counted before unreadable stops would be dropped.
  EXPECT_TRUE(is_color_spec_fade(Json{{"stops", {rgb_json(RED), nullptr}}}));
  // A single stop is no fade, even with a direction beside it.
  EXPECT_FALSE(is_color_spec_fade(Json{{"stops", {rgb_json(RED)}}, {"dir", "TB"}}));
  EXPECT_FALSE(is_color_spec_fade(rgb_json(RED)));
  // A bare list is not a fade to this function, although normalize_color_spec reads the same three
  // colours as three stops.
  EXPECT_FALSE(is_color_spec_fade(Json::array({rgb_json(RED), rgb_json(GREEN), rgb_json(BLUE)})));
  EXPECT_FALSE(is_color_spec_fade(Json("fade")));
  // The text has two characters, but stops must be a list for its length to count.
  EXPECT_FALSE(is_color_spec_fade(Json{{"stops", "ab"}}));
}

// ---- normalize_color_spec ---------------------------------------------------------------------------

struct NormalizeCase {
  const char* name;
  Json input;
  // What remains after clamping and after dropping unreadable stops. Entries with nothing usable
  // expect one FALLBACK_RGB stop, not an empty list.
  std::vector<Rgb> stops;
  FadeDirection direction;
};

class NormalizeColorSpecTest : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizeColorSpecTest, ReadsLeniently) {
  ColorSpec got = normalize_color_spec(GetParam().input);
  // The loop indexes the expected stops by the size of the result, so a mismatch has to end the
  // test here.
  ASSERT_EQ(got.stops.size(), GetParam().stops.size());
  for (size_t i = 0; i < got.stops.size(); ++i) expect_rgb_near(got.stops[i], GetParam().stops[i]);
  EXPECT_EQ(got.direction, GetParam().direction);
}

// These cases pin the order of precedence: non-empty stops win over color, and direction wins over
// dir unless it is empty. A bare list needs three entries to be read as stops, and they are
// counted before junk is dropped: red, 5, blue gives two stops, while red, blue alone gives the
// fallback. A fourth component is ignored.
INSTANTIATE_TEST_SUITE_P(Cases, NormalizeColorSpecTest, ::testing::Values(
    NormalizeCase{"four_numbers_clamped", Json::array({1.2, -0.1, 0.5, 0.8}), {{1.0, 0.0, 0.5}}, FadeDirection::H},
    NormalizeCase{"solid", Json::array({0.2, 0.3, 0.4}), {{0.2, 0.3, 0.4}}, FadeDirection::H},
    NormalizeCase{"numeric_texts_read", Json::array({"0.5", 1, true}), {{0.5, 1.0, 1.0}}, FadeDirection::H},
    NormalizeCase{"single_stop_dir_alias", Json{{"stops", {rgb_json(RED)}}, {"dir", "TB"}}, {RED}, FadeDirection::V},
    NormalizeCase{"direction_wins_over_dir", Json{{"stops", {rgb_json(RED), rgb_json(BLUE)}}, {"direction", "bt"}, {"dir", "tb"}},
                  {RED, BLUE}, FadeDirection::VRev},
    NormalizeCase{"empty_direction_uses_dir", Json{{"stops", {rgb_json(RED), rgb_json(BLUE)}}, {"direction", ""}, {"dir", "d"}},
                  {RED, BLUE}, FadeDirection::D},
    NormalizeCase{"rgb_keys", Json{{"r", 0.2}, {"g", 0.4}, {"b", 0.6}}, {{0.2, 0.4, 0.6}}, FadeDirection::H},
    NormalizeCase{"rgb_keys_missing_one", Json{{"r", 0.2}, {"g", 0.4}}, {FALLBACK_RGB}, FadeDirection::H},
    NormalizeCase{"color_key", Json{{"color", rgb_json(GREEN)}}, {GREEN}, FadeDirection::H},
    NormalizeCase{"color_key_when_stops_empty", Json{{"stops", Json::array()}, {"color", rgb_json(GREEN)}}, {GREEN},
                  FadeDirection::H},
    NormalizeCase{"stops_win_over_color", Json{{"stops", {rgb_json(RED)}}, {"color", rgb_json(GREEN)}}, {RED},
                  FadeDirection::H},
    NormalizeCase{"bad_stops_skipped", Json{{"stops", {nullptr, rgb_json(RED), Json::array({1, 2}), "x", rgb_json(BLUE)}}},
                  {RED, BLUE}, FadeDirection::H},
    NormalizeCase{"fourth_component_dropped", Json{{"stops", {Json::array({1, 0, 0, 0.5}), rgb_json(BLUE)}}}, {RED, BLUE},
                  FadeDirection::H},
    NormalizeCase{"stops_not_a_list", Json{{"stops", 7}}, {FALLBACK_RGB}, FadeDirection::H},
    NormalizeCase{"empty_map", Json::object(), {FALLBACK_RGB}, FadeDirection::H},
    NormalizeCase{"bare_two_stops_is_grey", Json::array({rgb_json(RED), rgb_json(BLUE)}), {FALLBACK_RGB}, FadeDirection::H},
    NormalizeCase{"bare_three_stops", Json::array({rgb_json(RED), rgb_json(GREEN), rgb_json(BLUE)}), {RED, GREEN, BLUE},
                  FadeDirection::H},
    NormalizeCase{"bare_stops_with_junk", Json::array({rgb_json(RED), 5, rgb_json(BLUE)}), {RED, BLUE}, FadeDirection::H},
    NormalizeCase{"bare_stops_all_short", Json::array({Json::array({1}), Json::array({1}), Json::array({1})}),
                  {FALLBACK_RGB}, FadeDirection::H},
    NormalizeCase{"two_numbers", Json::array({0.1, 0.2}), {FALLBACK_RGB}, FadeDirection::H},
    NormalizeCase{"null", Json(nullptr), {FALLBACK_RGB}, FadeDirection::H},
    NormalizeCase{"number", Json(0.4), {FALLBACK_RGB}, FadeDirection::H},
    NormalizeCase{"text", Json("red"), {FALLBACK_RGB}, FadeDirection::H},
    NormalizeCase{"nan_channel_reads_as_zero", Json::array({"nan", 0.5, 0.5}), {{0.0, 0.5, 0.5}}, FadeDirection::H}),
    [](const auto& info) { return std::string(info.param.name); });

// Marks the line between skipping and failing: a stop that is too short or not a list is dropped,
// but one with three entries of which one is no number ends the whole read with ConversionError.
// The same holds for r, g and b keys and for bare lists.
TEST(NormalizeColorSpecTest, ChannelThatIsNoNumberRaises) {
  EXPECT_THROW(normalize_color_spec(Json::array({"red", 0, 0})), ConversionError);
  EXPECT_THROW(normalize_color_spec(Json{{"stops", {Json::array({0, nullptr, 0}), rgb_json(RED)}}}), ConversionError);
  EXPECT_THROW(normalize_color_spec(Json{{"r", "x"}, {"g", 0}, {"b", 0}}), ConversionError);
  EXPECT_THROW(normalize_color_spec(Json::array({rgb_json(RED), Json::array({0, "blue", 0}), rgb_json(BLUE)})),
               ConversionError);
}

TEST(NormalizeColorSpecTest, MapFormRoundTripsThroughJson) {
  ColorSpec spec{{RED, GREEN}, FadeDirection::DRev};
  Json map = color_spec_to_json(spec);
  // Comparing the text also pins the key order, stops before direction, which comparing the parsed
  // colours would not show. The channels 0 and 1 are exact, so the specs can be compared without a
  // tolerance.
  EXPECT_EQ(map.dump(), R"({"stops":[[1.0,0.0,0.0],[0.0,1.0,0.0]],"direction":"d_rev"})");
  EXPECT_EQ(normalize_color_spec(map), spec);
}

TEST(ColorPrimaryTest, IsTheFirstStop) {
  expect_rgb_near(color_primary(Json{{"stops", {rgb_json(BLUE), rgb_json(RED)}}}), BLUE);
  expect_rgb_near(color_primary(Json::array({0.3, 0.2, 0.1})), {0.3, 0.2, 0.1});
  expect_rgb_near(color_primary(Json()), FALLBACK_RGB);
  expect_rgb_near(color_primary(ColorSpec{}), FALLBACK_RGB);
}

// ---- pack_color_spec --------------------------------------------------------------------------------

TEST(PackColorSpecTest, OneStopIsThePlainList) {
  // The direction passed in is dropped, since a single colour is written as a plain list with no
  // place for one.
  EXPECT_EQ(pack_color_spec(Json::array({rgb_json(RED)}), Json("v")), rgb_json(RED));
}

TEST(PackColorSpecTest, NoStopsGiveGrey) {
  EXPECT_EQ(pack_color_spec(Json::array()), rgb_json(FALLBACK_RGB));
  // Both entries are unreadable as colours, so the result must match that of an empty list.
  EXPECT_EQ(pack_color_spec(Json::array({nullptr, Json::array({1, 2})})), rgb_json(FALLBACK_RGB));
  EXPECT_EQ(pack_color_spec(std::span<const Rgb>{}), rgb_json(FALLBACK_RGB));
}

TEST(PackColorSpecTest, TwoStopsGiveAFadeWithTheDirectionNormalised) {
  Json packed = pack_color_spec(Json::array({rgb_json(RED), Json::array({2.0, 0.5, -1, 0.3})}), Json("TB"));
  // In the second stop 2.0 is clamped to 1.0, -1 to 0.0 and the fourth component is dropped; "TB"
  // is written under its normalised name "v".
  EXPECT_EQ(packed.dump(), R"({"stops":[[1.0,0.0,0.0],[1.0,0.5,0.0]],"direction":"v"})");
  EXPECT_TRUE(is_color_spec_fade(packed));
}

TEST(PackColorSpecTest, DirectionDefaultsToH) {
  Json packed = pack_color_spec(Json::array({rgb_json(RED), rgb_json(BLUE)}));
  EXPECT_EQ(packed["direction"], "h");
}

// Reading an entry and packing it again must not change it, for a fade as well as for a solid
// colour; otherwise loading and saving a document would alter it.
TEST(PackColorSpecTest, NormalisedSpecPacksBackToTheSameEntry) {
  Json fade = Json{{"stops", {rgb_json(RED), rgb_json(GREEN), rgb_json(BLUE)}}, {"direction", "d"}};
  EXPECT_EQ(pack_color_spec(normalize_color_spec(fade)), fade);
  EXPECT_EQ(pack_color_spec(normalize_color_spec(rgb_json(GREEN))), rgb_json(GREEN));
}

// ---- sample_stops -----------------------------------------------------------------------------------

struct SampleCase {
  const char* name;
  double t;
  Rgb expected;
};

class SampleStopsTest : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SampleStopsTest, EvenlySpacedLinearStops) {
  const std::vector<Rgb> stops = {RED, GREEN, BLUE};
  expect_rgb_near(sample_stops(stops, GetParam().t), GetParam().expected);
}

// Three stops lie at 0, 0.5 and 1, so 0.25 is halfway from red to green and gives (0.5, 0.5, 0).
// Positions outside 0 to 1 take the nearest end, and NaN, which fails ordinary range comparisons,
// must give the first stop.
INSTANTIATE_TEST_SUITE_P(Cases, SampleStopsTest, ::testing::Values(
    SampleCase{"start", 0.0, RED},
    SampleCase{"quarter", 0.25, {0.5, 0.5, 0.0}},
    SampleCase{"middle_exact", 0.5, GREEN},
    SampleCase{"three_quarters", 0.75, {0.0, 0.5, 0.5}},
    SampleCase{"end", 1.0, BLUE},
    SampleCase{"beyond_end", 7.0, BLUE},
    SampleCase{"before_start", -3.0, RED},
    SampleCase{"nan_is_start", std::numeric_limits<double>::quiet_NaN(), RED}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SampleStopsTest, NoStopsAndOneStop) {
  expect_rgb_near(sample_stops({}, 0.3), FALLBACK_RGB);
  // With one stop the position has no influence, but its channels are still clamped: 1.5 becomes
  // 1.0 and -0.5 becomes 0.0.
  const std::vector<Rgb> one = {{1.5, 0.2, -0.5}};
  expect_rgb_near(sample_stops(one, 0.9), {1.0, 0.2, 0.0});
}

TEST(SampleStopsTest, StopsAreClampedBeforeBlending) {
  const std::vector<Rgb> stops = {{2.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
  // 2.0 is first cut to 1.0 and then blended halfway with 0, giving 0.5. Clamping after the blend
  // would give 1.0 instead.
  expect_rgb_near(sample_stops(stops, 0.5), {0.5, 0.0, 0.0});
}

// ---- gradient positions -----------------------------------------------------------------------------

struct GradientCase {
  const char* name;
  FadeDirection direction;
  // The point relative to the centre of the box, so the left edge of the 100-wide box is lx = -50.
  double lx, ly;
  double expected;
};

class GradientTLocalTest : public ::testing::TestWithParam<GradientCase> {};

// A 100 x 40 box (half sizes 50 and 20) in its own frame, y down.
TEST_P(GradientTLocalTest, AllSixDirections) {
  const auto& c = GetParam();
  EXPECT_NEAR(gradient_t_local(c.lx, c.ly, 50, 20, c.direction), c.expected, 1e-12);
}

// For H, lx = -25 lies 25 of 100 units from the left edge, giving 0.25; the reversed direction
// gives 0.75. On the diagonal both axes count: the top right corner is at the end of x but the
// start of y, so D gives 0.5 there, while DRev starts at that corner with 0. Points outside the
// box are held at 0 or 1.
INSTANTIATE_TEST_SUITE_P(Cases, GradientTLocalTest, ::testing::Values(
    GradientCase{"h_left", FadeDirection::H, -50, 0, 0.0},
    GradientCase{"h_quarter", FadeDirection::H, -25, 10, 0.25},
    GradientCase{"h_right", FadeDirection::H, 50, 0, 1.0},
    GradientCase{"h_rev_left", FadeDirection::HRev, -50, 0, 1.0},
    GradientCase{"h_rev_quarter", FadeDirection::HRev, -25, 0, 0.75},
    GradientCase{"v_top", FadeDirection::V, 30, -20, 0.0},
    GradientCase{"v_bottom", FadeDirection::V, 30, 20, 1.0},
    GradientCase{"v_rev_top", FadeDirection::VRev, 0, -20, 1.0},
    GradientCase{"v_rev_upper_quarter", FadeDirection::VRev, 0, -10, 0.75},
    GradientCase{"d_centre", FadeDirection::D, 0, 0, 0.5},
    GradientCase{"d_top_left", FadeDirection::D, -50, -20, 0.0},
    GradientCase{"d_bottom_right", FadeDirection::D, 50, 20, 1.0},
    GradientCase{"d_top_right", FadeDirection::D, 50, -20, 0.5},
    GradientCase{"d_rev_top_right", FadeDirection::DRev, 50, -20, 0.0},
    GradientCase{"d_rev_bottom_left", FadeDirection::DRev, -50, 20, 1.0},
    GradientCase{"outside_takes_nearest_edge", FadeDirection::H, 400, 0, 1.0},
    GradientCase{"outside_left", FadeDirection::H, -400, 0, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

// With no width there is no distance to scale by, so the side on which the point lies decides:
// left is 0, right is 1 and exactly on the line is 0.5.
TEST(GradientTLocalTest, ZeroHalfWidthDoesNotDivideByZero) {
  EXPECT_EQ(gradient_t_local(-1, 0, 0, 10, FadeDirection::H), 0.0);
  EXPECT_EQ(gradient_t_local(1, 0, 0, 10, FadeDirection::H), 1.0);
  EXPECT_DOUBLE_EQ(gradient_t_local(0, 0, 0, 10, FadeDirection::H), 0.5);
}

TEST(GradientTLocalTest, TextDirectionsAreNormalised) {
  EXPECT_DOUBLE_EQ(gradient_t_local(0, -20, 50, 20, "TB"), 0.0);
  // An unknown direction word is treated as "h", so the left edge gives 0.
  EXPECT_DOUBLE_EQ(gradient_t_local(-50, 0, 50, 20, "nonsense"), 0.0);
}

TEST(GradientTWorldAabbTest, MeasuresAcrossTheBox) {
  // Box x 10..30, y 100..140.
  EXPECT_DOUBLE_EQ(gradient_t_world_aabb(15, 120, 10, 100, 30, 140, FadeDirection::H), 0.25);
  // This variant takes the corners of the box instead of half sizes: y = 130 lies 30 of 40 units
  // below the top at 100, giving 0.75.
  EXPECT_DOUBLE_EQ(gradient_t_world_aabb(15, 130, 10, 100, 30, 140, FadeDirection::V), 0.75);
  EXPECT_DOUBLE_EQ(gradient_t_world_aabb(30, 100, 10, 100, 30, 140, "d_rev"), 0.0);
  // A flat box has no height; the centre line is mid-way.
  EXPECT_DOUBLE_EQ(gradient_t_world_aabb(20, 5, 10, 5, 30, 5, FadeDirection::V), 0.5);
}

// ---- sampling an entry at a point -------------------------------------------------------------------

TEST(SampleColorSpecAtLocalTest, FadeAlongItsDirection) {
  Json fade = Json{{"stops", {rgb_json(RED), rgb_json(BLUE)}}, {"direction", "v_rev"}};
  expect_rgb_near(sample_color_spec_at_local(fade, 0, 20, 50, 20), RED);     // bottom edge is t = 0
  expect_rgb_near(sample_color_spec_at_local(fade, 0, -20, 50, 20), BLUE);   // top edge is t = 1
  // The centre is at 0.5, halfway between red and blue.
  expect_rgb_near(sample_color_spec_at_local(fade, 0, 0, 50, 20), {0.5, 0.0, 0.5});
}

TEST(SampleColorSpecAtLocalTest, SolidEntryIsFlatEverywhere) {
  expect_rgb_near(sample_color_spec_at_local(rgb_json(GREEN), -50, -20, 50, 20), GREEN);
  // An unreadable entry is sampled as the fallback colour and does not throw.
  expect_rgb_near(sample_color_spec_at_local(Json("junk"), 10, 10, 50, 20), FALLBACK_RGB);
}

// ---- rgb01 ------------------------------------------------------------------------------------------

TEST(Rgb01Test, ClampsReadsAndDefaultsToWhite) {
  expect_rgb_near(rgb01(Json::array({-1, 0.25, 9, 0.1})), {0.0, 0.25, 1.0});
  // A missing colour is white here, whereas color_primary gives FALLBACK_RGB for the same null.
  expect_rgb_near(rgb01(Json()), {1.0, 1.0, 1.0});
  EXPECT_THROW(rgb01(Json::array({0.1, "x", 0.2})), ConversionError);
  // A list that is too short raises here, whereas normalize_color_spec turns two numbers into the
  // fallback colour.
  EXPECT_THROW(rgb01(Json::array({0.1, 0.2})), ConversionError);
}

}  // namespace
}  // namespace morlo

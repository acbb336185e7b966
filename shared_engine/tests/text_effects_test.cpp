// shared_engine/tests/text_effects_test.cpp — effect names and their underlay passes.
#include "shared_engine/text_effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace morlo::engine {
namespace {

// Light and dark text are both needed, because the neon glow chooses its hue by the brightness of
// the text.
const std::vector<double> WHITE_TEXT{1, 1, 1};
const std::vector<double> BLACK_TEXT{0, 0, 0};

struct NameCase {
  const char* name;
  const char* raw;
  const char* expected;
};

class NormalizeEffectTest : public ::testing::TestWithParam<NameCase> {};

// The cases pin trimming, lower case, underscores read as hyphens, and the removal of a
// "font-effect-" prefix: "FONT_EFFECT_NEON" ends as "neon". Whatever is not a known effect after
// that, including an empty rest, becomes "none".
TEST_P(NormalizeEffectTest, Normalises) { EXPECT_EQ(normalize_effect(GetParam().raw), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Names, NormalizeEffectTest,
    ::testing::Values(NameCase{"capitals", "NeOn", "neon"}, NameCase{"blanks", "  neon\t", "neon"},
                      NameCase{"prefix", "font-effect-neon", "neon"}, NameCase{"prefix_underscores", "FONT_EFFECT_NEON", "neon"},
                      NameCase{"underscores", "3d_float", "3d-float"}, NameCase{"off", "off", "none"},
                      NameCase{"false", "False", "none"}, NameCase{"zero", "0", "none"}, NameCase{"empty", "", "none"},
                      NameCase{"unknown", "sparkle", "none"}, NameCase{"prefix_unknown", "font-effect-sparkle", "none"},
                      NameCase{"prefix_alone", "font-effect-", "none"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextEffectsTest, EveryChoiceNormalisesToItself) {
  // Canonical names must pass through unchanged, so normalising twice gives the same result as
  // once.
  for (auto name : FONT_EFFECT_CHOICES) EXPECT_EQ(normalize_effect(name), name);
  EXPECT_EQ(FONT_EFFECT_CHOICES.front(), "none");
  EXPECT_EQ(FONT_EFFECT_CHOICES.back(), "distressed-wood");
}

struct CountCase {
  const char* effect;
  size_t passes;
};

class PassCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(PassCountTest, HasItsNumberOfPasses) {
  // The counts are taken at a single size and time.
  EXPECT_EQ(effect_draw_passes(GetParam().effect, WHITE_TEXT, 20, 1.0).size(), GetParam().passes);
}

INSTANTIATE_TEST_SUITE_P(Effects, PassCountTest,
                         ::testing::Values(CountCase{"none", 0}, CountCase{"shadow-multiple", 6}, CountCase{"anaglyph", 2},
                                           CountCase{"emboss", 2}, CountCase{"outline", 8}, CountCase{"3d", 5},
                                           CountCase{"3d-float", 8}, CountCase{"neon", 40}, CountCase{"fire", 8},
                                           CountCase{"fire-animation", 8}, CountCase{"static", 8},
                                           CountCase{"canvas-print", 3}, CountCase{"decaying", 3},
                                           CountCase{"putting-green", 2}, CountCase{"mitosis", 2}),
                         [](const auto& info) {
                           std::string n = info.param.effect;
                           // Test names may hold only letters, digits and underscores, so
                           // "3d-float" becomes "e_3d_float".
                           for (char& c : n) if (c == '-') c = '_';
                           return "e_" + n;
                         });

// u = max(1, 0.06 * max(8, size)): 1 up to a size of 50/3, 3 at size 50.
TEST(TextEffectsTest, UnitGrowsWithTheFontSizeAboveItsFloor) {
  // The second anaglyph pass sits 1.2 u to the right, which makes it a direct probe for u. Size 4
  // is first raised to 8, and 0.48 is then raised to 1.
  auto anaglyph_dx = [](double size) { return effect_draw_passes("anaglyph", WHITE_TEXT, size, 0.0)[1].dx; };
  EXPECT_DOUBLE_EQ(anaglyph_dx(4), 1.2);
  EXPECT_DOUBLE_EQ(anaglyph_dx(50.0 / 3.0), 1.2);
  EXPECT_DOUBLE_EQ(anaglyph_dx(50), 3.6);
}

TEST(TextEffectsTest, ShadowMultipleRunsFromFarAndFaintToNearAndStrong) {
  auto passes = effect_draw_passes("shadow-multiple", WHITE_TEXT, 50, 0.0);
  ASSERT_EQ(passes.size(), 6u);
  // At u = 3 a step is 0.55 * 3 = 1.65. The first copy lies 6 steps out at 9.9 and the last one a
  // single step out, so the strongest copy ends up nearest to the text.
  EXPECT_DOUBLE_EQ(passes[0].dx, 0.55 * 3 * 6);
  EXPECT_DOUBLE_EQ(passes[0].alpha, 0.12);
  EXPECT_DOUBLE_EQ(passes[5].dy, 0.55 * 3);
  EXPECT_NEAR(passes[5].alpha, 0.42, 1e-12);
}

TEST(TextEffectsTest, NeonGlowIsMagentaOnLightTextAndCyanOnDarkText) {
  auto white = effect_draw_passes("neon", WHITE_TEXT, 20, 0.0);
  auto black = effect_draw_passes("neon", BLACK_TEXT, 20, 0.0);
  // white mixed 0.25 toward (1, 0.4, 1); black mixed 0.35 toward (0.4, 1, 1)
  EXPECT_NEAR(white[0].rgb[1], 0.85, 1e-12);
  // Green shows the mix on white: 0.75 * 1 + 0.25 * 0.4 = 0.85. Red and blue stay at 1 because the
  // target has them at 1 too. Black gives 0.35 * 0.4 = 0.14 in red.
  EXPECT_NEAR(white[0].rgb[0], 1.0, 1e-12);
  EXPECT_NEAR(black[0].rgb[0], 0.14, 1e-12);
  EXPECT_NEAR(black[0].rgb[1], 0.35, 1e-12);
  EXPECT_NEAR(white[0].alpha, 0.08, 1e-12);
  EXPECT_NEAR(white[39].alpha, 0.28, 1e-12);
  // At size 20 u is 1.2, so the faintest pass starts 5 steps of 0.66 to the left, 3.3 in all.
  EXPECT_DOUBLE_EQ(white[0].dx, -0.55 * 1.2 * 5);
}

TEST(TextEffectsTest, EmbossMixesTowardWhiteAboveAndBlackBelow) {
  const std::vector<double> red{1, 0, 0};
  auto passes = effect_draw_passes("emboss", red, 10, 0.0);
  // At size 10 u is at its floor of 1, and 0.55 u would be less than a pixel, so the offset is
  // held at 1.
  EXPECT_DOUBLE_EQ(passes[0].dx, -1);  // max(1, 0.55)
  EXPECT_NEAR(passes[0].rgb[1], 0.55, 1e-12);
  // Both mixes go 0.55 of the way: green rises from 0 to 0.55 toward white, and red falls from 1
  // to 0.45 toward black.
  EXPECT_NEAR(passes[1].rgb[0], 0.45, 1e-12);
  EXPECT_DOUBLE_EQ(passes[1].dy, 1);
}

TEST(TextEffectsTest, FlamesRiseAndOnlyTheAnimatedEffectsDependOnTime) {
  auto fire = effect_draw_passes("fire", WHITE_TEXT, 50, 0.0);
  // A negative dy is upward on screen, whichever way the y axis points.
  for (const auto& p : fire) EXPECT_LT(p.dy, 0);
  EXPECT_DOUBLE_EQ(fire[0].dy, -3 * 3.2 * 1.0);
  EXPECT_DOUBLE_EQ(fire[0].dx, 0);
  // At t = 0, sin(6t) = 0, yet the animated fire already jitters sideways.
  auto animated = effect_draw_passes("fire-animation", WHITE_TEXT, 50, 0.0);
  EXPECT_DOUBLE_EQ(animated[0].dy, fire[0].dy);
  // The jitter has its own phase of 3.2 and an amplitude of 0.15 u, so it is not zero at t = 0.
  // The rise still equals that of the still fire at that moment.
  EXPECT_NEAR(animated[0].dx, 0.15 * 3 * std::sin(3.2), 1e-12);
  EXPECT_NE(effect_draw_passes("static", WHITE_TEXT, 50, 0.0)[0].dx, effect_draw_passes("static", WHITE_TEXT, 50, 0.1)[0].dx);
  EXPECT_EQ(effect_draw_passes("3d", WHITE_TEXT, 50, 0.0)[2].dx, effect_draw_passes("3d", WHITE_TEXT, 50, 7.0)[2].dx);
}

TEST(TextEffectsTest, ColourNeedsThreeComponentsUnlessNoPassesAreAsked) {
  const std::vector<double> two{1, 0};
  EXPECT_THROW(effect_draw_passes("outline", two, 20, 0.0), std::invalid_argument);
  // "none" returns before the colour is checked, so a colour that is too short passes here. A
  // fourth component is accepted for the other effects.
  EXPECT_TRUE(effect_draw_passes("none", two, 20, 0.0).empty());
  const std::vector<double> rgba{0, 0, 0, 0.5};
  EXPECT_EQ(effect_draw_passes("outline", rgba, 20, 0.0).size(), 8u);
}

// A positive dy moves a copy toward the bottom of the screen in both conventions.
TEST(TextEffectsTest, PositionOffsetFollowsTheYConvention) {
  const std::vector<double> p2{10, 20};
  // A two-component position gets z = 0. With y down dy is added, 20 + 2 = 22, and with y up it is
  // subtracted, giving 18.
  EXPECT_EQ(apply_position_offset(p2, 1, 2, true), (std::array<double, 3>{11, 22, 0}));
  EXPECT_EQ(apply_position_offset(p2, 1, 2, false), (std::array<double, 3>{11, 18, 0}));
  const std::vector<double> p3{1, 2, 3};
  EXPECT_EQ(apply_position_offset(p3, 0, 0), (std::array<double, 3>{1, 2, 3}));
}

}  // namespace
}  // namespace morlo::engine

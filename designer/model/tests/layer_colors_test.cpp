// designer/model/tests/layer_colors_test.cpp — every layer routine leaves exactly n colours and n - 1
// gaps and keeps the plain colour equal to layer 1's first stop; shell factors and insets from gaps.
#include "designer/model/layer_colors.h"

#include <functional>
#include <tuple>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace morlo::model {
namespace {

// The channels are 0, 0.5 and 1, which a double holds exactly, so the tests can compare whole
// colours with EXPECT_EQ and need no tolerance.
const Rgb RED = {1, 0, 0};
const Rgb GREEN = {0, 1, 0};
const Rgb BLUE = {0, 0, 1};
const Rgb GREY = {0.5, 0.5, 0.5};
const Rgb WHITE = {1, 1, 1};

// Builds a two-stop colour. The default direction H is also the one a plain colour must carry, so
// tests about direction pass another one explicitly.
ColorSpec fade(Rgb a, Rgb b, FadeDirection d = FadeDirection::H) { return ColorSpec{{a, b}, d}; }

// One shape's routines and fields on an object, so the invariants can be checked for all four alike.
struct ObjectShape {
  const char* name;
  // The routine hands back a reference, so the test can check that it is the object's own list and
  // not a copy.
  std::function<ColorList&(EditorObject&)> colors;
  std::function<RealList&(EditorObject&)> gaps;
  // Pointers to members let one test body read and write the right field of any shape, as in
  // o.*(shape.count).
  int EditorObject::*count;
  ColorList EditorObject::*color_list;
  RealList EditorObject::*gap_list;
  // False for the underline, whose colours start from the text colour but must not write back to
  // it.
  bool links_plain_colour;
  double default_gap;
};

// Each row has to name routines and fields of the same shape. A mixed row would run one shape's
// routine and check another's lists.
const ObjectShape OBJECT_SHAPES[] = {
    {"text", ensure_text_layer_colors, ensure_text_layer_gaps, &EditorObject::text_layers,
     &EditorObject::text_layer_colors, &EditorObject::text_layer_gaps, true, 4.0},
    {"underline", ensure_underline_layer_colors, ensure_underline_layer_gaps, &EditorObject::underline_layers,
     &EditorObject::underline_layer_colors, &EditorObject::underline_layer_gaps, false, 1.0},
    {"triangle", ensure_tri_layer_colors, ensure_tri_layer_gaps, &EditorObject::tri_layers,
     &EditorObject::tri_layer_colors, &EditorObject::tri_layer_gaps, true, 20.0},
    {"rectangle", ensure_rect_layer_colors, ensure_rect_layer_gaps, &EditorObject::rect_layers,
     &EditorObject::rect_layer_colors, &EditorObject::rect_layer_gaps, true, 20.0},
};

// The state of an object before the routine runs. The count may be zero or negative, and the two
// lists need not agree with it, because bringing them into line is what is tested.
struct LayerStart {
  const char* name;
  int count;
  ColorList colors;
  RealList gaps;
};

// Each start breaks a different rule. In "out_of_range" the stop {2, -1, 0.5} must become {1, 0,
// 0.5} and lose its direction D, and the two gaps are one too many for two layers. In
// "negative_count" the count -4 becomes 1, so all three gaps must go.
const LayerStart STARTS[] = {
    {"empty_one", 1, {}, {}},
    {"empty_three", 3, {}, {}},
    {"zero_count", 0, {ColorSpec::solid(RED)}, {5}},
    {"negative_count", -4, {}, {1, 2, 3}},
    {"too_many_colours", 2, {fade(RED, GREEN), ColorSpec::solid(GREY), ColorSpec::solid(WHITE)}, {}},
    {"too_few_colours", 5, {fade(RED, BLUE, FadeDirection::V)}, {3}},
    {"too_many_gaps", 2, {ColorSpec::solid(BLUE)}, {1, 2, 3, 4}},
    {"out_of_range", 2, {ColorSpec{{{2, -1, 0.5}}, FadeDirection::D}, ColorSpec{}}, {-3, std::nan("")}},
};

// Combines the four shapes with the eight starts, which gives 32 cases that all have to meet the
// same invariants.
class LayerInvariantTest : public testing::TestWithParam<std::tuple<ObjectShape, LayerStart>> {};

TEST_P(LayerInvariantTest, ColourRoutineLeavesNColoursNMinusOneGapsAndTheLinkedColour) {
  const auto& [shape, start] = GetParam();
  EditorObject o{.name = "Shape"};
  // An in-range colour that no start uses. Clamping leaves it alone, so for the underline any
  // change to it means the routine wrote to the text colour.
  o.color = {0.2, 0.4, 0.6};
  o.*(shape.count) = start.count;
  o.*(shape.color_list) = start.colors;
  o.*(shape.gap_list) = start.gaps;

  ColorList& returned = shape.colors(o);
  // Compares addresses, not contents: callers may edit the layers through the returned reference.
  EXPECT_EQ(&returned, &(o.*(shape.color_list)));
  // Read after the call because the routine stores the corrected count back, for example 1 where
  // the start had -4.
  const int n = o.*(shape.count);
  EXPECT_EQ(n, std::max(1, start.count));
  // An assertion that stops the test, since the later front() calls are undefined on an empty
  // list.
  ASSERT_EQ(returned.size(), static_cast<size_t>(n));
  // Only the colour routine was called, so this shows that it brings the gaps into line too. The
  // outer parentheses are needed because .size() binds more tightly than the .* operator.
  ASSERT_EQ((o.*(shape.gap_list)).size(), static_cast<size_t>(n - 1));
  for (const ColorSpec& entry : returned) {
    ASSERT_FALSE(entry.stops.empty());
    // A stop that clamp_rgb leaves unchanged is already in range, so no limits are repeated here.
    for (const Rgb& stop : entry.stops) EXPECT_EQ(stop, clamp_rgb(stop));
    // A single stop has nothing to fade towards. Resetting its direction to H makes two equal
    // plain colours compare equal whatever direction they came with.
    if (entry.stops.size() == 1) {
      EXPECT_EQ(entry.direction, FadeDirection::H);
    }
  }
  // This catches NaN as well as negative gaps, because a comparison with NaN is false.
  for (double gap : o.*(shape.gap_list)) EXPECT_GE(gap, 0.0);
  if (shape.links_plain_colour) {
    // The link runs from the layers to the plain colour: when the list already had entries, the
    // first stop of layer 1 replaces what the object's colour was.
    EXPECT_EQ(o.color, returned.front().stops.front());
  } else {
    EXPECT_EQ(o.color, (Rgb{0.2, 0.4, 0.6}));
  }

  // A second run finds everything in form and changes nothing.
  const ColorList colors = returned;
  // Both lists are copied before the second run. The returned reference would follow any change,
  // and comparing the list with itself would prove nothing.
  const RealList gaps = o.*(shape.gap_list);
  shape.colors(o);
  EXPECT_EQ(o.*(shape.color_list), colors);
  EXPECT_EQ(o.*(shape.gap_list), gaps);
}

INSTANTIATE_TEST_SUITE_P(AllShapes, LayerInvariantTest,
                         testing::Combine(testing::ValuesIn(OBJECT_SHAPES), testing::ValuesIn(STARTS)),
                         [](const auto& info) {
                           // Joins the two names, as in "text_empty_one". Test names must be
                           // unique and made of letters, digits and underscores, so new table
                           // entries have to keep to that.
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// With no colours stored, the object's own colour seeds all three layers, and writing layer 1 back
// to it changes nothing. Three layers need two gaps, both filled with the triangle default of 20.
TEST(LayerColorsTest, TriangleWithoutColoursTakesItsColourForEveryLayer) {
  EditorObject o{.name = "T", .kind = std::string(KIND_TRIANGLE)};
  o.color = BLUE;
  o.tri_layers = 3;
  const ColorList& colors = ensure_tri_layer_colors(o);
  EXPECT_EQ(colors, (ColorList{ColorSpec::solid(BLUE), ColorSpec::solid(BLUE), ColorSpec::solid(BLUE)}));
  EXPECT_EQ(o.tri_layer_gaps, (RealList{20.0, 20.0}));
  EXPECT_EQ(o.color, BLUE);
}

// Three colours for two layers: the last one is dropped and the order of the rest is kept. The
// fade stays whole in layer 1, while the plain colour can hold one stop and takes RED.
TEST(LayerColorsTest, RectangleCutToItsCountTakesTheFadesFirstStopAsItsColour) {
  EditorObject o{.name = "R", .kind = std::string(KIND_RECTANGLE)};
  o.rect_layers = 2;
  o.rect_layer_colors = {fade(RED, GREEN), ColorSpec::solid(GREY), ColorSpec::solid(WHITE)};
  ensure_rect_layer_colors(o);
  EXPECT_EQ(o.rect_layer_colors, (ColorList{fade(RED, GREEN), ColorSpec::solid(GREY)}));
  EXPECT_EQ(o.color, RED);
  EXPECT_EQ(o.rect_layer_gaps, (RealList{20.0}));
}

// One fade is repeated to fill four layers, with its stops and its direction.
TEST(LayerColorsTest, AddedLayersAreIndependentCopiesOfTheInnermost) {
  EditorObject o{.name = "R", .kind = std::string(KIND_RECTANGLE)};
  o.rect_layers = 4;
  o.rect_layer_colors = {fade(RED, BLUE, FadeDirection::DRev)};
  ColorList& colors = ensure_rect_layer_colors(o);
  ASSERT_EQ(colors.size(), 4u);
  for (const ColorSpec& c : colors) EXPECT_EQ(c, fade(RED, BLUE, FadeDirection::DRev));
  // Changes layer 3 through the returned reference and looks at its neighbours on both sides. If
  // the added layers shared their stops, editing one in the designer would recolour the others.
  colors[2].stops[0] = GREEN;
  EXPECT_EQ(colors[1].stops[0], RED);
  EXPECT_EQ(colors[3].stops[0], RED);
}

// Four layers need three gaps. Here 5 is kept, NaN becomes the text default 4, and -3 is clamped
// to 0, so an unreadable gap and a negative one are repaired differently. Each repaired value
// stays at its own position, so later gaps do not move to another layer.
TEST(LayerColorsTest, GapsAreClampedAndUnreadableGapsTakeTheDefaultInPlace) {
  EditorObject o{.name = "Label", .kind = std::string(KIND_TEXTBOX)};
  o.text_layers = 4;
  o.text_layer_gaps = {5, std::nan(""), -3};
  EXPECT_EQ(ensure_text_layer_gaps(o), (RealList{5.0, 4.0, 0.0}));
  // A single layer has no neighbour, so the whole list is emptied, bad values included.
  o.text_layers = 1;
  o.text_layer_gaps = {5, std::nan(""), -3};
  EXPECT_TRUE(ensure_text_layer_gaps(o).empty());
}

// The colour routine and the gap routine both treat a count of 0 as one layer, but they differ in
// whether the object's field is changed.
TEST(LayerColorsTest, ZeroCountIsStoredBackAsOne) {
  EditorObject o{.name = "T", .kind = std::string(KIND_TRIANGLE)};
  o.tri_layers = 0;
  ensure_tri_layer_colors(o);
  EXPECT_EQ(o.tri_layers, 1);
  // The gap routine reads the count but leaves storing it to the colour routine.
  o.tri_layers = 0;
  EXPECT_TRUE(ensure_tri_layer_gaps(o).empty());
  EXPECT_EQ(o.tri_layers, 0);
}

// The first call finds an empty list and fills it with GREEN. The second finds an entry and leaves
// it, so a later change of the text colour does not reach the underline, and the underline does
// not reset the text colour either.
TEST(LayerColorsTest, UnderlineIsSeededFromTheTextColourOnceOnly) {
  EditorObject o{.name = "Label", .kind = std::string(KIND_TEXTBOX)};
  o.color = GREEN;
  ensure_underline_layer_colors(o);
  EXPECT_EQ(o.underline_layer_colors, (ColorList{ColorSpec::solid(GREEN)}));
  o.color = RED;
  ensure_underline_layer_colors(o);
  EXPECT_EQ(o.underline_layer_colors, (ColorList{ColorSpec::solid(GREEN)}));
  EXPECT_EQ(o.color, RED);
}

TEST(LayerColorsTest, EntriesAreClampedAndASingleStopFadeBecomesPlain) {
  EditorObject o{.name = "T", .kind = std::string(KIND_TRIANGLE)};
  o.tri_layers = 2;
  // The first entry has one stop and so loses direction V. The second has two stops and keeps
  // VRev, while its 2s are clamped to 1 and its NaN channel becomes 0.
  o.tri_layer_colors = {ColorSpec{{{1.5, -0.5, 0.25}}, FadeDirection::V}, ColorSpec{{{2, 2, 2}, {std::nan(""), 0, 0}}, FadeDirection::VRev}};
  ensure_tri_layer_colors(o);
  EXPECT_EQ(o.tri_layer_colors[0], ColorSpec::solid({1, 0, 0.25}));
  EXPECT_EQ(o.tri_layer_colors[1], fade(WHITE, {0, 0, 0}, FadeDirection::VRev));
  EXPECT_EQ(o.color, (Rgb{1, 0, 0.25}));
}

// The seed {1.2, 0.5, -1} must become {1, 0.5, 0} in the layer. The link then carries the clamped
// value back, so the object's own colour is corrected too.
TEST(LayerColorsTest, SeedColourIsClampedBeforeItBecomesALayer) {
  EditorObject o{.name = "R", .kind = std::string(KIND_RECTANGLE)};
  o.color = {1.2, 0.5, -1};
  ensure_rect_layer_colors(o);
  EXPECT_EQ(o.rect_layer_colors, (ColorList{ColorSpec::solid({1, 0.5, 0})}));
  EXPECT_EQ(o.color, (Rgb{1, 0.5, 0}));
}

// ---- settings ----------------------------------------------------------------------------------

struct SettingsShape {
  const char* name;
  // The optional argument is a layer count that takes precedence over the stored one. The table
  // has to spell it out, since a std::function does not carry default arguments.
  std::function<LayerColorList&(EditorSettings&, std::optional<int>)> colors;
  int EditorSettings::*count;
  LayerColorList EditorSettings::*color_list;
  GapList EditorSettings::*gap_list;
  // The colour that fills an empty list. It is kept apart from the plain colour below because the
  // underline reads the text box colour without writing it.
  Rgb EditorSettings::*seed;
  Rgb EditorSettings::*plain;  // null: no plain colour follows layer 1
};

// For text, triangle and rectangle the seed and the plain colour are the same field, so seeding
// and linking agree. The underline shares its seed with text and has no linked colour.
const SettingsShape SETTINGS_SHAPES[] = {
    {"text", ensure_settings_text_layer_colors, &EditorSettings::default_text_layers,
     &EditorSettings::default_text_layer_colors, &EditorSettings::default_text_layer_gaps,
     &EditorSettings::default_textbox_color, &EditorSettings::default_textbox_color},
    {"underline", ensure_settings_underline_layer_colors, &EditorSettings::default_underline_layers,
     &EditorSettings::default_underline_layer_colors, &EditorSettings::default_underline_layer_gaps,
     &EditorSettings::default_textbox_color, nullptr},
    {"triangle", ensure_settings_tri_layer_colors, &EditorSettings::default_tri_layers,
     &EditorSettings::default_tri_layer_colors, &EditorSettings::default_tri_layer_gaps,
     &EditorSettings::default_triangle_color, &EditorSettings::default_triangle_color},
    {"rectangle", ensure_settings_rect_layer_colors, &EditorSettings::default_rect_layers,
     &EditorSettings::default_rect_layer_colors, &EditorSettings::default_rect_layer_gaps,
     &EditorSettings::default_rect_color, &EditorSettings::default_rect_color},
};

struct SettingsStart {
  const char* name;
  int stored_count;
  // With nullopt the routine works from the stored count; a value, even 0, replaces it.
  std::optional<int> given;
  LayerColorList colors;
  GapList gaps;
};

// In "given_zero" the 0 wins over the stored 4 and is then raised to 1, so the result is one layer
// and the gap 9 is dropped. In "given_count_wins" the 2 beats the stored 6 and cuts three colours
// to two.
const SettingsStart SETTINGS_STARTS[] = {
    {"defaults", 1, std::nullopt, {}, {}},
    {"stored_count", 3, std::nullopt, {fade(GREEN, BLUE)}, {}},
    {"given_count_wins", 6, 2, {ColorSpec::solid(RED), ColorSpec::solid(GREEN), ColorSpec::solid(BLUE)}, {1, 2, 3}},
    {"given_zero", 4, 0, {}, {9}},
};

class SettingsLayerInvariantTest : public testing::TestWithParam<std::tuple<SettingsShape, SettingsStart>> {};

TEST_P(SettingsLayerInvariantTest, ColourRoutineLeavesNColoursNMinusOneGapsAndTheLinkedColour) {
  const auto& [shape, start] = GetParam();
  EditorSettings s;
  // Three different colours, so that a routine seeding from another shape's field is caught.
  s.default_textbox_color = {0.7, 0.1, 0.2};
  s.default_triangle_color = {0.1, 0.8, 0.3};
  s.default_rect_color = {0.4, 0.4, 0.9};
  // Copied before the call, because for the linked shapes this same field is written by the
  // routine.
  const Rgb seed = s.*(shape.seed);
  s.*(shape.count) = start.stored_count;
  s.*(shape.color_list) = start.colors;
  s.*(shape.gap_list) = start.gaps;

  const LayerColorList& colors = shape.colors(s, start.given);
  // The order matters: the given count is chosen first and the lower limit of 1 is applied
  // afterwards.
  const int n = std::max(1, start.given.value_or(start.stored_count));
  EXPECT_EQ(s.*(shape.count), n);
  EXPECT_EQ(colors.size(), static_cast<size_t>(n));
  EXPECT_EQ((s.*(shape.gap_list)).size(), static_cast<size_t>(n - 1));
  if (shape.plain != nullptr) {
    EXPECT_EQ(s.*(shape.plain), colors.front().stops.front());
  }
  // An empty list is seeded from the shape's own create colour (the text colour for underlines).
  if (start.colors.empty()) {
    EXPECT_EQ(colors.front(), ColorSpec::solid(seed));
  }
}

INSTANTIATE_TEST_SUITE_P(AllShapes, SettingsLayerInvariantTest,
                         testing::Combine(testing::ValuesIn(SETTINGS_SHAPES), testing::ValuesIn(SETTINGS_STARTS)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });


// Five layers need four gaps, each filled with 20. The layers were seeded from the triangle
// colour, so linking it to layer 1 leaves it as it was.
TEST(SettingsLayerColorsTest, GivenCountIsStoredAndTheGapsArePadded) {
  EditorSettings s;
  s.default_triangle_color = {0.3, 0.3, 0.3};
  const LayerColorList& colors = ensure_settings_tri_layer_colors(s, 5);
  EXPECT_EQ(s.default_tri_layers, 5);
  EXPECT_EQ(colors.size(), 5u);
  EXPECT_EQ(s.default_tri_layer_gaps, (GapList{20, 20, 20, 20}));
  EXPECT_EQ(s.default_triangle_color, (Rgb{0.3, 0.3, 0.3}));
}

// One fade is extended to the stored three layers, and the text box colour takes the fade's first
// stop, BLUE, not its last.
TEST(SettingsLayerColorsTest, StoredCountIsUsedWhenNoneIsGiven) {
  EditorSettings s;
  s.default_text_layers = 3;
  s.default_text_layer_colors = {fade(BLUE, RED)};
  ensure_settings_text_layer_colors(s);
  EXPECT_EQ(s.default_text_layer_colors.size(), 3u);
  EXPECT_EQ(s.default_text_layer_gaps, (GapList{4, 4}));
  EXPECT_EQ(s.default_textbox_color, BLUE);
}

TEST(SettingsLayerColorsTest, UnderlineAndRectangleFollowTheirOwnSeeds) {
  EditorSettings s;
  s.default_textbox_color = GREEN;
  s.default_rect_color = RED;
  ensure_settings_underline_layer_colors(s, 2);
  EXPECT_EQ(s.default_underline_layer_colors, (LayerColorList{ColorSpec::solid(GREEN), ColorSpec::solid(GREEN)}));
  EXPECT_EQ(s.default_underline_layer_gaps, (GapList{1}));
  EXPECT_EQ(s.default_textbox_color, GREEN);
  // The list is no longer empty, so the stored GREY wins and overwrites the RED that would have
  // served as the seed.
  s.default_rect_layer_colors = {ColorSpec::solid(GREY)};
  ensure_settings_rect_layer_colors(s);
  EXPECT_EQ(s.default_rect_color, GREY);
  EXPECT_TRUE(s.default_rect_layer_gaps.empty());
}

TEST(SettingsLayerColorsTest, GapRoutineWithACountLeavesTheStoredCount) {
  EditorSettings s;
  s.default_rect_layer_gaps = {7, -1};
  // Four layers need three gaps: 7 is kept, -1 is clamped to 0, and the missing third is filled
  // with 20. The stored count stays at its initial 1, so asking for gaps alone does not change the
  // number of layers.
  EXPECT_EQ(ensure_settings_rect_layer_gaps(s, 4), (GapList{7, 0, 20}));
  EXPECT_EQ(s.default_rect_layers, 1);
  EXPECT_EQ(ensure_settings_underline_layer_gaps(s, 3), (GapList{1, 1}));
}

// ---- shells ------------------------------------------------------------------------------------

TEST(LayerShellTest, TriangleScalesShrinkByTheMeanRadiusDownToTwoPercent) {
  // Four points at distance 100 from their centre.
  const std::vector<Point2> square = {{100, 0}, {0, 100}, {-100, 0}, {0, -100}};
  // The gaps add up inwards to 20, 40 and 140. Against a mean radius of 100 that gives 0.8, 0.6
  // and -0.4, and the last is raised to the floor of 0.02 so that the shell neither vanishes nor
  // turns inside out.
  const std::vector<double> gaps = {20, 20, 100};
  const auto scales = tri_shell_scales_from_gaps(square, gaps);
  ASSERT_EQ(scales.size(), 3u);
  EXPECT_NEAR(scales[0], 0.8, 1e-12);
  EXPECT_NEAR(scales[1], 0.6, 1e-12);
  EXPECT_NEAR(scales[2], 0.02, 1e-12);
}

TEST(LayerShellTest, TriangleScalesNeedGapsAndThreePoints) {
  const std::vector<Point2> two = {{0, 0}, {10, 0}};
  const std::vector<Point2> dot = {{5, 5}, {5, 5}, {5, 5}};
  // The gap -2 counts as 0, so the running sum stays at 0.5 and both shells get the same scale.
  const std::vector<double> gaps = {0.5, -2};
  EXPECT_TRUE(tri_shell_scales_from_gaps(two, gaps).empty());
  EXPECT_TRUE(tri_shell_scales_from_gaps(dot, {}).empty());
  // A collapsed triangle's radius counts as 1, so a half-pixel gap halves it.
  EXPECT_EQ(tri_shell_scales_from_gaps(dot, gaps), (std::vector<double>{0.5, 0.5}));
}

TEST(LayerShellTest, RectangleScalesUseTheSameInsetOnEachSide) {
  EditorObject o{.name = "R", .kind = std::string(KIND_RECTANGLE)};
  o.rect_w = 200;
  o.rect_h = 100;
  // A gap is taken off both sides, so the first shell loses 20 of each dimension: 1 - 20/200 = 0.9
  // across and 1 - 20/100 = 0.8 down. The two factors differ because the border has to be equally
  // wide on all sides.
  const std::vector<double> gaps = {10, 10};
  const auto pairs = rect_shell_scales_from_gaps(o, gaps);
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_NEAR(pairs[0].sx, 0.9, 1e-12);
  EXPECT_NEAR(pairs[0].sy, 0.8, 1e-12);
  EXPECT_NEAR(pairs[1].sx, 0.8, 1e-12);
  EXPECT_NEAR(pairs[1].sy, 0.6, 1e-12);
  // The insets run 45, 45, 55, as -5 counts as 0. At 55 the width still leaves 0.45, while the
  // height would be negative and stops at 0.02; each axis has its own floor.
  const std::vector<double> deep = {45, -5, 10};
  const auto floor = rect_shell_scales_from_gaps(o, deep);
  EXPECT_EQ(floor[2], (ShellScale{std::max(0.02, 1 - 55.0 / 100), 0.02}));
  EXPECT_TRUE(rect_shell_scales_from_gaps(o, {}).empty());
}

// There is one inset more than there are gaps, because the outermost layer comes first with inset
// 0. Gaps 2 and 3 give 0, 2, 5, and a negative gap adds nothing, so the insets do not step back
// outwards.
TEST(LayerShellTest, TextInsetsAreRunningSumsFromZero) {
  const std::vector<double> gaps = {2, 3};
  EXPECT_EQ(text_layer_insets_from_gaps(gaps), (std::vector<double>{0, 2, 5}));
  EXPECT_EQ(text_layer_insets_from_gaps({}), (std::vector<double>{0}));
  const std::vector<double> negative = {-4, 1};
  EXPECT_EQ(text_layer_insets_from_gaps(negative), (std::vector<double>{0, 0, 1}));
}

TEST(LayerShellTest, OlderTextScalesShrinkByHalfTheFontSize) {
  // Half of font size 40 is 20, so the sums 5, 10 and 110 give 0.75, 0.5 and a negative value,
  // which stops at 0.08. This floor is higher than the 0.02 of the other shells.
  const std::vector<double> gaps = {5, 5, 100};
  EXPECT_EQ(text_shell_scales_from_gaps(40, gaps), (std::vector<double>{0.75, 0.5, 0.08}));
  EXPECT_TRUE(text_shell_scales_from_gaps(40, {}).empty());
}

TEST(LayerShellTest, BufferFormsReuseTheCallersVector) {
  // The vectors start longer than the results, so leftovers would show: the old contents must be
  // replaced, not appended to, and a call without gaps must empty the vector.
  std::vector<double> out = {9, 9, 9, 9};
  const std::vector<double> gaps = {1};
  text_layer_insets_from_gaps(gaps, out);
  EXPECT_EQ(out, (std::vector<double>{0, 1}));
  std::vector<ShellScale> pairs(3);
  EditorObject o;
  rect_shell_scales_from_gaps(o, {}, pairs);
  EXPECT_TRUE(pairs.empty());
}

}  // namespace
}  // namespace morlo::model

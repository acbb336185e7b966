// designer/scene/tests/caret_layout_test.cpp — caret slots, ink bounds and click-to-index, checked
// against the glyphs the text batch lays out for the same text (Liberation Sans as Arial).
#include "designer/scene/caret_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "shared_engine/font_registry.h"
#include "shared_engine/text_batch.h"

namespace morlo::scene {
namespace {

using engine::GlyphQuad;
using engine::TextLayout;

// Each test gets a fresh fixture. The expected caret positions are built from the atlas's own
// glyph metrics, or from the quads that layout_text produces for the same text, so they don't
// depend on hard-coded font numbers. The helpers turn atlas units into pixels at a font size, and
// recover a pen position from a drawn quad.
class CaretLayoutTest : public ::testing::Test {
 protected:
  // Runs once, before the first fixture is constructed, so the atlas member below is looked up
  // after the folders are reset.
  static void SetUpTestSuite() { engine::reset_font_folders(); }
  engine::AtlasPtr atlas = get_atlas("arial");
  // Atlas metrics are scaled so that the ascent becomes the font size; a glyph's bearing and
  // advance must both go through this factor before they are compared with pixels.
  double scale(double fs) const { return fs / atlas->ascent; }
  double advance(char32_t c, double fs) const { return atlas->glyph(c)->advance * scale(fs); }
  // Where the batch puts the pen before a drawn glyph: its quad's left edge minus its bearing.
  static double pen_of(const GlyphQuad& q, double s) { return q.x0 - q.glyph->bearing_x * s; }
};

constexpr double EPS = 1e-9;

// A caret belongs at the pen, not at the visible edge of the glyph, so the bearing is taken back
// out of each quad. Both anchors are tried because they shift the whole text differently.
TEST_F(CaretLayoutTest, CaretsSitAtThePenOfEveryDrawnGlyph) {
  const double fs = 30;
  for (const char* anchor : {"center", "top_left"}) {
    TextLayout drawn;
    engine::layout_text(*atlas, "Hello", fs, true, anchor, drawn);
    // Stops the test here if a glyph is missing, since the loop below indexes the quads by
    // character.
    ASSERT_EQ(drawn.quads.size(), 5u);
    for (int i = 0; i < 5; ++i) {
      EXPECT_NEAR(caret_local_x("Hello", i, fs, {.anchor = anchor}), pen_of(drawn.quads[i], scale(fs)), 1e-6)
          << anchor << " " << i;
    }
    // No glyph follows caret 5, so its place is derived from the last glyph: its pen plus its
    // scaled advance.
    const auto& last = drawn.quads.back();
    EXPECT_NEAR(caret_local_x("Hello", 5, fs, {.anchor = anchor}),
                pen_of(last, scale(fs)) + last.glyph->advance * scale(fs), 1e-6);
  }
}

// An index below 0 reads as 0 and one past the end as the length, here 3, so callers may pass a
// stale index.
TEST_F(CaretLayoutTest, IndexIsClampedToTheText) {
  EXPECT_DOUBLE_EQ(caret_local_x("abc", -4, 20), caret_local_x("abc", 0, 20));
  EXPECT_DOUBLE_EQ(caret_local_x("abc", 99, 20), caret_local_x("abc", 3, 20));
}

// The bearing is compared without scale(), so this counts on font size 58 giving a scale of 1, as
// an atlas ascent of 58 does.
TEST_F(CaretLayoutTest, TopLeftCaretZeroIsMinusTheFirstBearing) {
  EXPECT_NEAR(caret_local_x("H", 0, 58, {.anchor = "top_left"}), -atlas->glyph(U'H')->bearing_x, EPS);
}

TEST_F(CaretLayoutTest, CentredEmptyTextHasItsCaretAtZero) {
  EXPECT_DOUBLE_EQ(caret_local_x("", 0, 20, {.anchor = "center"}), 0);
}

// A space draws no ink, so it can only be centred by its advance: slot 0 lies half of it to the
// left, slot 1 half to the right.
TEST_F(CaretLayoutTest, CentredSpaceHasSlotsHalfAnAdvanceEitherSide) {
  const double half = advance(U' ', 20) / 2;
  EXPECT_NEAR(caret_local_x(" ", 0, 20, {.anchor = "center"}), -half, EPS);
  EXPECT_NEAR(caret_local_x(" ", 1, 20, {.anchor = "center"}), half, EPS);
}

TEST_F(CaretLayoutTest, ClickLeftOfTextIsZeroAndRightOfItIsTheLength) {
  EXPECT_EQ(cursor_index_from_local_x("Store", -500, 20), 0u);
  EXPECT_EQ(cursor_index_from_local_x("Store", 500, 20), 5u);
}

// An exact tie stays with the lower index, and a millionth beyond the midpoint already gives 3.
// Changing how ties compare in the search breaks the first check.
TEST_F(CaretLayoutTest, ClickMidwayBetweenSlotsTakesTheLowerIndex) {
  const double a = caret_local_x("Store", 2, 20), b = caret_local_x("Store", 3, 20);
  EXPECT_EQ(cursor_index_from_local_x("Store", (a + b) / 2, 20), 2u);
  EXPECT_EQ(cursor_index_from_local_x("Store", (a + b) / 2 + 1e-6, 20), 3u);
  EXPECT_EQ(cursor_index_from_local_x("Store", a + 0.1, 20), 2u);
}

TEST_F(CaretLayoutTest, CodePointsCountAsOneCharacterEach) {
  // "é" is two bytes but one caret step; it draws as "?".
  EXPECT_DOUBLE_EQ(caret_local_x("a\xC3\xA9z", 2, 20), caret_local_x("a?z", 2, 20));
  // The end is index 3, counted in code points; counting bytes would give 4.
  EXPECT_EQ(cursor_index_from_local_x("a\xC3\xA9z", 500, 20), 3u);
}

// "Gypsy" has both a tall capital and descenders, so the top and the bottom of the bounds are
// really exercised. Flipping the y axis changes which of them is the minimum.
TEST_F(CaretLayoutTest, InkBoundsMatchTheBatchLayoutForBothAnchorsAndDirections) {
  for (bool y_down : {true, false}) {
    for (const char* anchor : {"center", "top_left"}) {
      TextLayout drawn;
      engine::layout_text(*atlas, "Gypsy", 25, y_down, anchor, drawn);
      engine::InkBounds b = text_ink_bounds_local("Gypsy", 25, {.y_down = y_down, .anchor = anchor});
      EXPECT_NEAR(b.min_x, drawn.bounds.min_x, 1e-6);
      EXPECT_NEAR(b.max_x, drawn.bounds.max_x, 1e-6);
      EXPECT_NEAR(b.min_y, drawn.bounds.min_y, 1e-6);
      EXPECT_NEAR(b.max_y, drawn.bounds.max_y, 1e-6);
    }
  }
}

// Without ink there are no quads to measure, so the height falls back to the font size and the
// width to the advances of both spaces.
TEST_F(CaretLayoutTest, TextWithoutInkSpansTheFontSizeFromTheOrigin) {
  engine::InkBounds b = text_ink_bounds_local("  ", 20, {.anchor = "top_left"});
  EXPECT_DOUBLE_EQ(b.min_y, 0);
  EXPECT_DOUBLE_EQ(b.max_y, 20);
  EXPECT_NEAR(b.max_x, 2 * advance(U' ', 20), EPS);
}

// ---- Several lines ---------------------------------------------------------------------------

TEST_F(CaretLayoutTest, LineBreakMovesTheFollowingCaretsToTheNextLineAsDrawn) {
  const double fs = 24;
  const std::string text = "ab\ncd";
  TextLayout drawn;
  engine::layout_text(*atlas, text, fs, true, "center", drawn);
  // The line break draws no quad, so quads 2 and 3 are "c" and "d", although their text indices
  // are 3 and 4.
  ASSERT_EQ(drawn.quads.size(), 4u);
  const double s = scale(fs);
  // Undoes the glyph's own offset below or above the line, which leaves the same baseline for each
  // glyph of a line.
  auto baseline_of = [&](const GlyphQuad& q) { return q.bottom - q.glyph->bottom * s; };

  // Index 2 stands before the line break and still belongs to the first line; index 3, just after
  // it, is the first slot of the second.
  CaretPlace end_of_first = caret_local_place(text, 2, fs, {.anchor = "center"});
  CaretPlace start_of_second = caret_local_place(text, 3, fs, {.anchor = "center"});
  CaretPlace before_d = caret_local_place(text, 4, fs, {.anchor = "center"});
  EXPECT_EQ(end_of_first.line, 0);
  EXPECT_EQ(start_of_second.line, 1);
  EXPECT_NEAR(end_of_first.x, pen_of(drawn.quads[1], s) + drawn.quads[1].glyph->advance * s, 1e-6);
  EXPECT_NEAR(start_of_second.x, pen_of(drawn.quads[2], s), 1e-6);
  EXPECT_NEAR(before_d.x, pen_of(drawn.quads[3], s), 1e-6);
  EXPECT_NEAR(end_of_first.baseline_y, baseline_of(drawn.quads[0]), 1e-6);
  EXPECT_NEAR(start_of_second.baseline_y, baseline_of(drawn.quads[2]), 1e-6);
  EXPECT_NEAR(start_of_second.baseline_y - end_of_first.baseline_y, atlas->line_height * s, 1e-9);
}

// With y growing upward a later line has the smaller y, so the line step must change sign with the
// axis.
TEST_F(CaretLayoutTest, LinesGoUpTheYAxisWhenYGrowsUpward) {
  CaretPlace first = caret_local_place("a\nb", 0, 24, {.y_down = false});
  CaretPlace second = caret_local_place("a\nb", 2, 24, {.y_down = false});
  EXPECT_LT(second.baseline_y, first.baseline_y);
}

TEST_F(CaretLayoutTest, ClickOnALineFindsTheNearestSlotOnThatLine) {
  const double fs = 20;
  const std::string text = "Friends\nChat\n\nEnd";
  const CaretOptions o{.anchor = "top_left"};
  const double pitch = text_line_metrics(text, fs, o).pitch;
  // The slots are 0 to 7 on "Friends", 8 to 12 on "Chat", 13 on the empty line and 14 to 17 on
  // "End".
  ASSERT_EQ(text_line_metrics(text, fs, o).lines, 4);
  // Half a font size above the baseline puts the click in the body of the second line, clear of
  // its borders with the neighbours.
  const double line2_y = caret_local_place(text, 8, fs, o).baseline_y - fs / 2;
  // Right of "Chat": its end (index 12), not the end of the longer first line.
  EXPECT_EQ(cursor_index_from_local_point(text, 500, line2_y, fs, o), 12u);
  EXPECT_EQ(cursor_index_from_local_point(text, -50, line2_y, fs, o), 8u);
  // Midway between slots 9 and 10, the two sides of "h"; a hair to the left must still give 9.
  const double c_to_h = (caret_local_x(text, 9, fs, o) + caret_local_x(text, 10, fs, o)) / 2;
  EXPECT_EQ(cursor_index_from_local_point(text, c_to_h - 0.01, line2_y, fs, o), 9u);
  // The empty third line has one slot; far above and below clamp to the first and last lines.
  EXPECT_EQ(cursor_index_from_local_point(text, 300, line2_y + pitch, fs, o), 13u);
  EXPECT_EQ(cursor_index_from_local_point(text, -5, -400, fs, o), 0u);
  EXPECT_EQ(cursor_index_from_local_point(text, 900, 4000, fs, o), 17u);
  // A single-line text picks by x alone, whatever the y.
  EXPECT_EQ(cursor_index_from_local_point("Chat", 500, 300, fs, o), 4u);
}

// The last line holds one space: it has no ink but still gets a baseline, two pitches below the
// first. The widest caret is index 14, the end of "longer line", which starts at index 3 and has
// 11 characters.
TEST_F(CaretLayoutTest, LineInkAndWidestCaret) {
  const CaretOptions o{.anchor = "top_left"};
  const std::string text = "ab\nlonger line\n ";
  LineInk first = line_ink_local(text, 0, 20, o);
  LineInk blank = line_ink_local(text, 2, 20, o);
  EXPECT_TRUE(first.has_ink);
  EXPECT_FALSE(blank.has_ink);
  EXPECT_NEAR(blank.baseline_y - first.baseline_y, 2 * text_line_metrics(text, 20, o).pitch, 1e-9);
  EXPECT_NEAR(widest_caret_x(text, 20, o), caret_local_x(text, 14, 20, o), 1e-9);
}

// ---- Without an atlas ------------------------------------------------------------------------

TEST(CaretCellLayoutTest, AtlasWithoutAscentPlacesSlotsInEvenCells) {
  // A zero ascent cannot serve as the divisor for a scale, so the layout uses even cells instead
  // of glyph metrics.
  engine::FontAtlasData flat;
  flat.ascent = 0;
  const CaretOptions o{.anchor = "top_left", .atlas = &flat};
  for (int i = 0; i <= 4; ++i) {
    // Cells are 11 wide at size 20 but 6 at size 8, where the same proportion would give only 4.4,
    // so small sizes keep a wider cell.
    EXPECT_DOUBLE_EQ(caret_local_x("abcd", i, 20, o), i * 11.0);
    EXPECT_DOUBLE_EQ(caret_local_x("abcd", i, 8, o), i * 6.0);
  }
  engine::InkBounds b = text_ink_bounds_local("abcd", 20, o);
  EXPECT_DOUBLE_EQ(b.max_x, 44);
  EXPECT_DOUBLE_EQ(b.max_y, 20);
  // Slots 1 and 2 are at 11 and 22 with their midpoint at 16.5, so 17 falls to slot 2.
  EXPECT_EQ(cursor_index_from_local_x("abcd", 17, 20, o), 2u);
}

// Surrounding spaces and letter case don't matter in a font name, and an empty name means Arial;
// bold and regular must stay apart. This test has no fixture, so it resets the font folders
// itself.
TEST(CaretAtlasMemoTest, SameAtlasForTheSameFontAndBoldFlag) {
  engine::reset_font_folders();
  EXPECT_EQ(get_atlas(" Arial "), get_atlas("arial"));
  EXPECT_EQ(get_atlas(""), get_atlas("arial"));
  EXPECT_NE(get_atlas("arial", true), get_atlas("arial", false));
}

}  // namespace
}  // namespace morlo::scene

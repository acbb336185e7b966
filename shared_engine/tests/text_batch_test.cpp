// shared_engine/tests/text_batch_test.cpp — textbox layout, glyph vertices, boxes and underlines, and
// the measured border box, checked against Liberation Sans metrics read from FreeType directly.
#include "shared_engine/text_batch.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>

#include "shared_engine/font_registry.h"

namespace morlo::engine {
namespace {

// The reference metrics open this file directly and the first test requires the registry to pick
// the same one for "arial". If the two ever differ, the expected boxes below are computed from the
// wrong font.
constexpr const char* SANS = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// What the atlas should hold for a character, from FreeType at 64 px, unhinted: an independent
// reading of the font for the expected boxes below.
struct FtGlyph {
  // Bitmap box and pen advance in 64 px raster pixels: left runs from the pen to the ink, top from
  // the baseline up to the first row. The advance keeps its fraction, so widths summed over a line
  // do not collect rounding.
  double left = 0, top = 0, width = 0, rows = 0, advance = 0;
};

// Holds its own FreeType library and face from construction to destruction. Lengths come out in
// raster pixels, which ink() scales to a font size by dividing by the ascent.
class SansMetrics {
 public:
  SansMetrics() {
    FT_Init_FreeType(&lib_);
    FT_New_Face(lib_, SANS, 0, &face_);
    // A width of 0 makes FreeType use the height for both directions. The size must be set before
    // the metrics are read, since they belong to the active size.
    FT_Set_Pixel_Sizes(face_, 0, 64);
    // The divisor is the 26.6 fixed-point unit of FreeType metrics and only happens to equal the
    // pixel size set above.
    ascent = face_->size->metrics.ascender / 64.0;
    // FreeType gives the descender as a negative height, so the sign is turned to make it a depth
    // below the baseline.
    descent = -face_->size->metrics.descender / 64.0;
  }
  ~SansMetrics() {
    // The face belongs to the library, so it is released first.
    FT_Done_Face(face_);
    FT_Done_FreeType(lib_);
  }
  FtGlyph glyph(char32_t c) const {
    // Loading a character overwrites the face's single glyph slot, which is why the numbers are
    // copied out and no slot pointer is returned. FT_LOAD_RENDER is needed for the bitmap sizes,
    // and switching hinting off keeps outlines and advances from being snapped to the grid.
    FT_Load_Char(face_, c, FT_LOAD_RENDER | FT_LOAD_NO_HINTING);
    const FT_GlyphSlot s = face_->glyph;
    // linearHoriAdvance is a 16.16 fixed-point number, hence the 65536. The bitmap fields are
    // whole pixels already.
    return {static_cast<double>(s->bitmap_left), static_cast<double>(s->bitmap_top), static_cast<double>(s->bitmap.width),
            static_cast<double>(s->bitmap.rows), s->linearHoriAdvance / 65536.0};
  }
  // Ink extent of one line of text (no spaces at the ends) at a font size, in output units.
  struct Ink {
    double min_x, max_x, top, bottom;  // top above and bottom below the baseline
  };
  // Walks a pen along the baseline from x = 0, adding plain advances without kerning, and widens
  // the extent by the scaled bitmap box of the inked characters. A font size names the ascent in
  // output units, so at ascent 58 a size of 29 gives a scale of 0.5.
  Ink ink(std::u32string_view text, double font_size) const {
    const double s = font_size / ascent;
    double pen = 0;
    // These sentinels lose to the first inked character. Text without ink would return them
    // unchanged, so callers pass at least one character other than a space.
    Ink out{1e9, -1e9, -1e9, -1e9};
    for (char32_t c : text) {
      FtGlyph g = glyph(c);
      // A space moves the pen but has no ink, so it must not touch the extent.
      if (c != U' ') {
        out.min_x = std::min(out.min_x, pen + g.left * s);
        out.max_x = std::max(out.max_x, pen + (g.left + g.width) * s);
        out.top = std::max(out.top, g.top * s);
        // This is negative for a glyph that floats above the baseline, such as a hyphen, so top +
        // bottom is still the height of the ink alone.
        out.bottom = std::max(out.bottom, (g.rows - g.top) * s);
      }
      pen += g.advance * s;
    }
    return out;
  }
  double ascent = 0, descent = 0;

 private:
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
};

class TextBatchTest : public ::testing::Test {
 protected:
  // Static, so it runs once per suite and not per test. MeasureTest inherits it and gets its own
  // run.
  static void SetUpTestSuite() { reset_font_folders(); }
  SansMetrics sans;
  // Distance between baselines: ascent, descent and 2 more raster pixels, scaled to the font size.
  // With 58 and 14, size 28 gives 74 * 28 / 58 = 35.72.
  double line_height_at(double font_size) const { return (sans.ascent + sans.descent + 2) * font_size / sans.ascent; }
};

// Absolute tolerance in output units for results compared with sizes rebuilt from FreeType's
// numbers. Results that should be the same arithmetic on both sides are compared with
// EXPECT_DOUBLE_EQ instead.
constexpr double EPS = 1e-3;

TEST_F(TextBatchTest, LiberationSansIsTheArialStandIn) {
  EXPECT_EQ(build_font_atlas("arial")->source_file, SANS);
  // Tests that use font size 58 count on this exact ascent to get a scale of 1, where output units
  // equal raster pixels.
  EXPECT_DOUBLE_EQ(sans.ascent, 58);
  EXPECT_DOUBLE_EQ(sans.descent, 14);
}

TEST_F(TextBatchTest, EmptyTextMeasuresTheDefaultPadsAndOneLineCentredOnThePosition) {
  // With no text the width is the pads alone, 4 + 4, while the height still holds a full line:
  // 35.72 + 8 = 43.72 at the default size of 28. Equal pads leave the centre on the position.
  BorderBox box = measure_textbox_border_box("", {.position = {100, 50, 0}});
  EXPECT_DOUBLE_EQ(box.width, 8);
  EXPECT_NEAR(box.height, line_height_at(28) + 8, EPS);
  EXPECT_DOUBLE_EQ(box.center_x, 100);
  EXPECT_DOUBLE_EQ(box.center_y, 50);
}

struct MeasureCase {
  const char* name;
  const char32_t* text;
  double font_size;
  bool bold;
};

// Joins the shared fixture, for its font metrics, to the parameter interface that TEST_P needs.
class MeasureTest : public TextBatchTest, public ::testing::WithParamInterface<MeasureCase> {};

// The box is the ink's extent plus the pads, at any size: the 64 px metrics scaled by size / ascent.
TEST_P(MeasureTest, BoxIsInkPlusPads) {
  const MeasureCase& c = GetParam();
  std::u32string_view text(c.text);
  std::string utf8;
  // The narrowing cast yields valid UTF-8 only for ASCII, where the code point is the byte. A case
  // with any other character would need real encoding here.
  for (char32_t ch : text) utf8 += static_cast<char>(ch);
  BorderBox box = measure_textbox_border_box(utf8, {.font_size = c.font_size, .position = {10, 20, 0},
                                                    .pad_top = 3, .pad_bottom = 5, .pad_left = 2, .pad_right = 6});
  SansMetrics::Ink ink = sans.ink(text, c.font_size);
  EXPECT_NEAR(box.width, ink.max_x - ink.min_x + 8, EPS);
  EXPECT_NEAR(box.height, ink.top + ink.bottom + 8, EPS);
  // The position is the centre of the ink, and unequal pads shift the box around it by half their
  // difference: (6 - 2) / 2 = 2 to the right and (5 - 3) / 2 = 1 downward, as y grows down by
  // default.
  EXPECT_DOUBLE_EQ(box.center_x, 10 + 2);
  EXPECT_DOUBLE_EQ(box.center_y, 20 + 1);
}

// The texts cover plain capitals, inner spaces with punctuation, descenders without any tall
// letter, and digits. Sizes on both sides of 58 test scaling down as well as up.
INSTANTIATE_TEST_SUITE_P(Texts, MeasureTest,
                         ::testing::Values(MeasureCase{"hello_28", U"Hello", 28, false},
                                           MeasureCase{"hello_12", U"Hello", 12, false},
                                           MeasureCase{"sentence_40", U"Play now, quickly!", 40, false},
                                           MeasureCase{"descenders_64", U"gjpqy", 64, false},
                                           MeasureCase{"digits_15", U"0123456789", 15, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Hand-checked against the font tables: "H" is 1479 units wide with its ink from 168 to 1311;
// at 58 px ascent and size 58 the scale is 1, so the ink is 1143/32 = 35.72 px wide, 44.03 tall.
TEST_F(TextBatchTest, CapitalHAtItsAscentSizeIsItsRasterSize) {
  BorderBox box = measure_textbox_border_box("H", {.font_size = 58, .pad_top = 0, .pad_bottom = 0, .pad_left = 0,
                                                   .pad_right = 0});
  FtGlyph h = sans.glyph(U'H');
  EXPECT_NEAR(box.width, h.width, EPS);
  EXPECT_NEAR(box.height, h.rows, EPS);
  // The two checks above share FreeType's reading with the atlas. These literals tie the result to
  // the font tables as well, with a pixel of slack because a bitmap covers whole pixels.
  EXPECT_NEAR(box.width, 36, 1.0);
  EXPECT_NEAR(box.height, 44, 1.0);
}

TEST_F(TextBatchTest, MultiLineTextMeasuresAllLinesAtTheLinePitch) {
  const double s = 28 / sans.ascent;
  BorderBox box = measure_textbox_border_box("Hi\nHi");
  SansMetrics::Ink ink = sans.ink(U"Hi", 28);
  // From the top of the first line's ink, one line pitch down to the second baseline, then the ink
  // below it, plus 4 + 4 of pads. The pitch enters once for two lines, since the outer edges
  // follow the ink and not the line box.
  EXPECT_NEAR(box.height, ink.top + (sans.ascent + sans.descent + 2) * s + ink.bottom + 8, EPS);
  EXPECT_NEAR(box.width, ink.max_x - ink.min_x + 8, EPS);
  // The y direction decides where the second line goes, not how far away it is, so the height must
  // not change sign or size.
  BorderBox up = measure_textbox_border_box("Hi\nHi", {.y_down = false});
  EXPECT_NEAR(up.height, box.height, EPS);
}

TEST_F(TextBatchTest, LeadingAndTrailingSpacesDoNotWidenInkedText) {
  // The leading spaces move the pen, shifting both ink edges alike, and the trailing ones come
  // after the last ink, so the difference between the edges stays the same.
  EXPECT_NEAR(measure_textbox_border_box("  Play  ").width, measure_textbox_border_box("Play").width, EPS);
}

TEST_F(TextBatchTest, SpacesOnlyMeasureTheirAdvancesAndUnderlineFromTheOrigin) {
  const double s = 28 / sans.ascent;
  // Without ink there is no extent to measure, so the width falls back to the sum of the advances,
  // here three spaces.
  const double run = 3 * sans.glyph(U' ').advance * s;
  EXPECT_NEAR(measure_textbox_border_box("   ").width, run + 8, EPS);

  TextBatch batch;
  TextboxInstance box{.text = "   ", .font_size = 28, .position = {100, 200, 0}, .underlined = true, .y_down = true};
  const TextboxInstance* records[] = {&box};
  TextBuild build = batch.build_for_atlas({"arial", false, 0}, records);
  // Spaces produce no quads, yet the underline below is still built, so an empty vertex list does
  // not mean that the record draws nothing.
  EXPECT_TRUE(build.vertices.empty());
  ASSERT_EQ(build.rectangles.size(), 1u);
  EXPECT_NEAR(build.rectangles[0].lengths[0], run, EPS);
  EXPECT_NEAR(build.rectangles[0].center[0], 100 + run / 2, EPS);  // from x = 0, not centred
}

TEST_F(TextBatchTest, CharacterOutsideTheAtlasMeasuresAsQuestionMark) {
  // The three bytes of U+4E2D must decode to one character. Falling back byte by byte would give
  // three question marks and a wider box.
  BorderBox odd = measure_textbox_border_box("a\xE4\xB8\xADz");  // "a" U+4E2D "z"
  BorderBox plain = measure_textbox_border_box("a?z");
  EXPECT_DOUBLE_EQ(odd.width, plain.width);
  EXPECT_DOUBLE_EQ(odd.height, plain.height);
}

TEST_F(TextBatchTest, HyphenMeasuresItsOwnInkHeightNotDownToTheBaseline) {
  FtGlyph dash = sans.glyph(U'-');
  BorderBox box = measure_textbox_border_box("-", {.font_size = 58, .pad_top = 0, .pad_bottom = 0, .pad_left = 0,
                                                   .pad_right = 0});
  EXPECT_NEAR(box.height, dash.rows, EPS);
  // Measured down to the baseline, the box would be dash.top tall. Staying under half of that
  // rules the mistake out even if the rows were misread.
  EXPECT_LT(box.height, dash.top / 2);
}

TEST_F(TextBatchTest, MinimumBoxOnlyGrowsAndKeepsTheCentreOfAsymmetricPads) {
  // The pads alone take 10 units each way, so a minimum of 5 can never be the larger value. They
  // also push the centre off the position, which lets the test see whether growing the box
  // recentres it.
  MeasureOptions o{.pad_top = 10, .pad_bottom = 0, .pad_left = 10, .pad_right = 0};
  BorderBox natural = measure_textbox_border_box("Box", o);
  o.box_width = 5;
  o.box_height = 5;
  BorderBox small = measure_textbox_border_box("Box", o);
  EXPECT_DOUBLE_EQ(small.width, natural.width);
  EXPECT_DOUBLE_EQ(small.center_x, natural.center_x);
  // The extra 40 and 20 are shared equally by opposite sides, so the centre stays where the
  // natural box had it and does not return to the position.
  o.box_width = natural.width + 40;
  o.box_height = natural.height + 20;
  BorderBox big = measure_textbox_border_box("Box", o);
  EXPECT_DOUBLE_EQ(big.width, natural.width + 40);
  EXPECT_DOUBLE_EQ(big.height, natural.height + 20);
  EXPECT_DOUBLE_EQ(big.center_x, natural.center_x);
  EXPECT_DOUBLE_EQ(big.center_y, natural.center_y);
}

TEST_F(TextBatchTest, AsymmetricPadsMoveTheCentreUpOnScreenInBothConventions) {
  // A left pad of 10 against a right pad of 0 moves the centre by (0 - 10) / 2 = -5. The y
  // convention has no say in x.
  MeasureOptions lr{.pad_top = 0, .pad_bottom = 0, .pad_left = 10, .pad_right = 0};
  EXPECT_DOUBLE_EQ(measure_textbox_border_box("Go", lr).center_x, -5);
  lr.y_down = false;
  EXPECT_DOUBLE_EQ(measure_textbox_border_box("Go", lr).center_x, -5);
  MeasureOptions tb{.pad_top = 10, .pad_bottom = 0, .pad_left = 0, .pad_right = 0};
  // The same top pad gives -5 with y down and +5 with y up: the number changes sign so that the
  // move stays upward on screen.
  EXPECT_DOUBLE_EQ(measure_textbox_border_box("Go", tb).center_y, -5);
  tb.y_down = false;
  EXPECT_DOUBLE_EQ(measure_textbox_border_box("Go", tb).center_y, 5);
}

TEST_F(TextBatchTest, AnyAnchorButTopLeftIsTheInkCentre) {
  AtlasPtr atlas = build_font_atlas("arial");
  TextLayout centre, left, top_left;
  layout_text(*atlas, "Quay", 30, true, "center", centre);
  // "left" gives the same quads as "center", so it is not a left alignment. The anchor is also
  // matched without regard to case, as "TOP_LEFT" shows.
  layout_text(*atlas, "Quay", 30, true, "left", left);
  layout_text(*atlas, "Quay", 30, true, "TOP_LEFT", top_left);
  ASSERT_EQ(centre.quads.size(), 4u);
  EXPECT_DOUBLE_EQ(left.quads[2].x0, centre.quads[2].x0);
  EXPECT_DOUBLE_EQ(left.quads[2].top, centre.quads[2].top);
  EXPECT_NEAR(centre.bounds.min_x, -centre.bounds.max_x, 1e-9);
  EXPECT_NEAR(centre.bounds.min_y, -centre.bounds.max_y, 1e-9);
  EXPECT_DOUBLE_EQ(top_left.bounds.min_x, 0);
  EXPECT_DOUBLE_EQ(top_left.bounds.min_y, 0);
  TextLayout up;
  layout_text(*atlas, "Quay", 30, false, "top_left", up);
  // With y up the ink hangs below the origin, so its top edge is max_y and not min_y.
  EXPECT_DOUBLE_EQ(up.bounds.max_y, 0);
  EXPECT_DOUBLE_EQ(up.bounds.min_x, 0);
}

TEST_F(TextBatchTest, BuiltBoxEqualsTheMeasuredBox) {
  TextBatch batch;
  // Unequal pads and a two-line text make the build and the measurement do real work on both axes.
  // The pads already add 9 + 1 = 10 to the ink width, so box_width = 10 has no effect.
  TextboxInstance box{.text = "Events\nToday", .font_size = 22, .position = {300, 120, 0.5},
                      .background_color = DrawColor::rgb(0, 0, 0), .border = true, .border_width = 0,
                      .pad_top = 6, .pad_bottom = 2, .pad_left = 9, .pad_right = 1, .box_width = 10, .y_down = true};
  const TextboxInstance* records[] = {&box};
  TextBuild build = batch.build_for_atlas({"arial", false, 0}, records);
  BorderBox measured = measure_textbox_border_box(box.text, {.font_size = 22, .position = {300, 120, 0.5},
                                                             .pad_top = 6, .pad_bottom = 2, .pad_left = 9,
                                                             .pad_right = 1, .box_width = 10});
  // One rectangle for the fill and then one for the border, both on the measured box. The border
  // takes the text colour, since the record sets none of its own.
  ASSERT_EQ(build.rectangles.size(), 2u);
  for (const TextRectangle& r : build.rectangles) {
    EXPECT_DOUBLE_EQ(r.center[0], measured.center_x);
    EXPECT_DOUBLE_EQ(r.center[1], measured.center_y);
    EXPECT_DOUBLE_EQ(r.center[2], 0.5);
    EXPECT_DOUBLE_EQ(r.lengths[0], measured.width);
    EXPECT_DOUBLE_EQ(r.lengths[1], measured.height);
  }
  EXPECT_TRUE(build.rectangles[0].fill);
  EXPECT_FALSE(build.rectangles[1].fill);
  EXPECT_DOUBLE_EQ(build.rectangles[1].width, 1.0);  // a zero border width reads as 1
  EXPECT_EQ(build.rectangles[1].border_color, box.color);
  // "Events" and "Today" have 6 + 5 = 11 glyphs. The newline adds none.
  EXPECT_EQ(build.vertices.size(), 11u * TextBatch::VERTICES_PER_GLYPH);
  EXPECT_EQ(batch.vertex_count, 11u * TextBatch::VERTICES_PER_GLYPH);
}

TEST_F(TextBatchTest, GlyphVerticesAreTwoTrianglesWithTheAtlasCornersAndColour) {
  TextBatch batch;
  // Size 58 makes the scale 1, so the quad can be compared with the atlas glyph pixel for pixel.
  // The top-left anchor puts the first ink corner on the position itself.
  TextboxInstance box{.text = "T", .font_size = 58, .position = {50, 60, 0}, .color = DrawColor::rgba(1, 0.5, 0, 0.5),
                      .transparency = 0.5, .y_down = true, .anchor = "top_left"};
  const TextboxInstance* records[] = {&box};
  TextBuild build = batch.build_for_atlas({"arial", false, 0}, records);
  ASSERT_EQ(build.vertices.size(), 4u);
  const GlyphInfo& g = *build_font_atlas("arial")->glyph(U'T');
  // The four corners run bottom-left, bottom-right, top-right, top-left. The shared quad indices
  // depend on this order, so changing it in the builder would tear the triangles.
  const TextVertex& bl = build.vertices[0];
  const TextVertex& br = build.vertices[1];
  const TextVertex& tr = build.vertices[2];
  const TextVertex& tl = build.vertices[3];
  EXPECT_FLOAT_EQ(tl.x, 50);
  EXPECT_FLOAT_EQ(tl.y, 60);
  EXPECT_NEAR(br.x - bl.x, g.width, 1e-3);
  EXPECT_NEAR(bl.y - tl.y, g.height, 1e-3);
  EXPECT_FLOAT_EQ(bl.u, g.u0);
  // v grows downward in the atlas, so the bottom corners take v1 and the top ones v0.
  EXPECT_FLOAT_EQ(bl.v, g.v1);
  EXPECT_FLOAT_EQ(tr.u, g.u1);
  EXPECT_FLOAT_EQ(tr.v, g.v0);
  // Drawn through the quad indices as (bl, br, tr) and (bl, tr, tl).
  EXPECT_EQ(build.vertices[quad_index(3)].x, bl.x);
  EXPECT_EQ(build.vertices[quad_index(4)].y, tr.y);
  EXPECT_EQ(build.vertices[quad_index(5)].x, tl.x);
  // Transparency multiplies the colour's own alpha: 0.5 * 0.5 = 0.25. The colour channels are not
  // multiplied by it.
  EXPECT_EQ(bl.rgba, half_color(1, 0.5, 0, 0.25));
  EXPECT_NEAR(half_value(bl.rgba.g), 0.5, 1.0 / 65535);
}

TEST_F(TextBatchTest, RotationTurnsGlyphsAboutTheAnchorPoint) {
  TextBatch batch;
  TextboxInstance flat{.text = "L", .font_size = 40, .position = {10, 10, 0}, .y_down = true};
  TextboxInstance turned = flat;
  turned.rotation_z = std::numbers::pi / 2;
  const TextboxInstance* a[] = {&flat};
  const TextboxInstance* b[] = {&turned};
  TextBuild fb = batch.build_for_atlas({"arial", false, 0}, a);
  TextBuild tb = batch.build_for_atlas({"arial", false, 0}, b);
  for (size_t i = 0; i < fb.vertices.size(); ++i) {
    // Taken relative to the position, a quarter turn sends (lx, ly) to (-ly, lx). With y down this
    // looks clockwise on screen.
    const double lx = fb.vertices[i].x - 10, ly = fb.vertices[i].y - 10;
    EXPECT_NEAR(tb.vertices[i].x - 10, -ly, 1e-4);
    EXPECT_NEAR(tb.vertices[i].y - 10, lx, 1e-4);
  }
}

TEST_F(TextBatchTest, ColourWithTooFewComponentsIsRefused) {
  TextBatch batch;
  // The stored count of 2 decides, although four values are present.
  TextboxInstance box{.text = "x", .color = DrawColor{{1, 1, 1, 1}, 2}};
  const TextboxInstance* records[] = {&box};
  EXPECT_THROW(
      {
        try {
          batch.build_for_atlas({"arial", false, 0}, records);
        } catch (const std::invalid_argument& e) {
          // The message is checked inside the block and the exception thrown on, so EXPECT_THROW
          // still sees its type.
          EXPECT_STREQ(e.what(), "color must be rgb or rgba");
          throw;
        }
      },
      std::invalid_argument);
}

TEST_F(TextBatchTest, UnderlineShellsInsetByTheirGaps) {
  TextBatch batch;
  TextboxInstance box{.text = "Underline", .font_size = 30, .underlined = true, .underline_width = 8,
                      .underline_corner_radius = 3,
                      .underline_layer_colors = std::vector<std::vector<double>>{{1, 0, 0}, {0, 0, 1}},
                      .underline_layer_gaps = std::vector<double>{3}, .y_down = true};
  const TextboxInstance* records[] = {&box};
  TextBuild build = batch.build_for_atlas({"arial", false, 0}, records);
  ASSERT_EQ(build.rectangles.size(), 2u);
  const TextRectangle& outer = build.rectangles[0];
  const TextRectangle& inner = build.rectangles[1];
  EXPECT_DOUBLE_EQ(outer.lengths[1], 8);
  EXPECT_DOUBLE_EQ(inner.lengths[1], 2);
  EXPECT_NEAR(outer.lengths[0] - inner.lengths[0], 6, 1e-9);
  EXPECT_DOUBLE_EQ(outer.corner_radius, 3);
  // Half of the inner height of 2, the largest radius a bar that thin can have.
  EXPECT_DOUBLE_EQ(inner.corner_radius, 1);
  EXPECT_EQ(outer.color, DrawColor::rgb(1, 0, 0));
  EXPECT_EQ(inner.color, DrawColor::rgb(0, 0, 1));
  EXPECT_EQ(outer.center, inner.center);

  // The records array points at box, so the next build sees this change. The inner height would be
  // 4 - 6 = -2 but stops at 0.5, and its radius drops to 0.
  box.underline_width = 4;
  TextBuild thin = batch.build_for_atlas({"arial", false, 0}, records);
  EXPECT_DOUBLE_EQ(thin.rectangles[1].lengths[1], 0.5);
  EXPECT_DOUBLE_EQ(thin.rectangles[1].corner_radius, 0);
}

TEST_F(TextBatchTest, UnderlineSitsBelowTheInkInBothConventions) {
  TextBatch batch;
  TextboxInstance box{.text = "Hm", .font_size = 40, .underlined = true, .underline_width = 2,
                      .underline_offset = 1, .y_down = true};
  const TextboxInstance* records[] = {&box};
  AtlasPtr atlas = build_font_atlas("arial");
  TextLayout layout;
  // Laid out about the origin with the centre anchor, which matches the position and anchor that
  // the record leaves at their defaults.
  layout_text(*atlas, "Hm", 40, true, "center", layout);
  // The gap is 8 percent of the ink height, with a floor that takes over for ink under 0.5 / 0.08
  // = 6.25 units tall.
  const double gap = std::max(0.5, 0.08 * layout.bounds.height());
  TextBuild down = batch.build_for_atlas({"arial", false, 0}, records);
  // The last two terms are the offset of 1 and half of the bar's width of 2, as the rectangle is
  // given by its centre.
  EXPECT_NEAR(down.rectangles[0].center[1], layout.bounds.max_y + gap + 1 + 1, 1e-9);
  box.y_down = false;
  TextBuild up = batch.build_for_atlas({"arial", false, 0}, records);
  EXPECT_NEAR(up.rectangles[0].center[1], -(layout.bounds.max_y + gap + 1 + 1), 1e-9);
}

TEST_F(TextBatchTest, GroupsFollowFirstRecordsAndInsetsGetTheirOwnAtlas) {
  TextBatch batch;
  batch.add({.text = "a", .font_type = "Arial"});
  batch.add({.text = "b", .font_type = "times"});
  batch.add({.text = "c", .font_type = "arial", .bold = true});
  // Case and surrounding blanks are dropped from font names, so this record joins the first group
  // although two other groups were opened in between.
  batch.add({.text = "d", .font_type = " arial"});
  const double ascent = build_font_atlas("arial")->ascent;
  // The inset is given in output units and converted to raster pixels by ascent / font_size, here
  // a factor of 2.
  batch.add({.text = "e", .font_type = "arial", .font_size = ascent / 2, .glyph_inset_px = 1.25});  // 2.5 -> 2
  const auto& groups = batch.group_by_atlas();
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0].key, (AtlasKey{"arial", false, 0}));
  ASSERT_EQ(groups[0].boxes.size(), 2u);
  EXPECT_EQ(groups[0].boxes[1]->text, "d");
  EXPECT_EQ(groups[1].key, (AtlasKey{"times", false, 0}));
  EXPECT_EQ(groups[2].key, (AtlasKey{"arial", true, 0}));
  EXPECT_EQ(groups[3].key, (AtlasKey{"arial", false, 2}));
  // Comparing the atlas pointers shows that one atlas is shared. ensure_atlas drops the fraction,
  // so 2.9 also leads to the inset of 2.
  EXPECT_EQ(groups[3].atlas, build_font_atlas_inset("arial", false, 64, 2));
  EXPECT_EQ(batch.ensure_atlas("ARIAL", false, 2.9), groups[3].atlas);
}

TEST_F(TextBatchTest, QueuedRecordsGroupBeforeTheBatchsOwnAndRunsKeepTheirFont) {
  const std::vector<TextboxInstance> queued = {{.text = "a"}, {.text = "b"}, {.text = "c", .bold = true},
                                               {.text = "d", .bold = true}, {.text = "e"}};
  TextBatch batch;
  batch.add({.text = "label", .bold = true});
  const auto& groups = batch.group_by_atlas(queued, batch.boxes);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].key, (AtlasKey{"arial", false, 0}));
  ASSERT_EQ(groups[0].boxes.size(), 3u);
  // Groups hold the addresses of the caller's records, not copies, so both sources must stay in
  // place while the groups are in use.
  EXPECT_EQ(groups[0].boxes[0], &queued[0]);
  EXPECT_EQ(groups[0].boxes[1], &queued[1]);
  EXPECT_EQ(groups[0].boxes[2], &queued[4]) << "a run that comes back joins its first group";
  EXPECT_EQ(groups[1].key, (AtlasKey{"arial", true, 0}));
  ASSERT_EQ(groups[1].boxes.size(), 3u);
  EXPECT_EQ(groups[1].boxes[1], &queued[3]);
  EXPECT_EQ(groups[1].boxes[2], &batch.boxes[0]) << "the batch's own records come last";
}

TEST_F(TextBatchTest, GlyphLimitAllowsExactlyMaxGlyphsPerBuild) {
  TextBatch batch;
  TextboxInstance full{.text = std::string(TextBatch::MAX_GLYPHS / 2, 'x'), .font_size = 10};
  // The limit counts glyphs over the whole build, not per record. Passing the same record twice is
  // allowed and fills it exactly, so a single further glyph must throw.
  const TextboxInstance* two[] = {&full, &full};
  EXPECT_EQ(batch.build_for_atlas({"arial", false, 0}, two).vertices.size(), TextBatch::MAX_VERTICES);
  TextboxInstance one{.text = "y", .font_size = 10};
  const TextboxInstance* three[] = {&full, &full, &one};
  EXPECT_THROW(
      {
        try {
          batch.build_for_atlas({"arial", false, 0}, three);
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "Too many glyphs in one frame");
          throw;
        }
      },
      std::runtime_error);
}

TEST_F(TextBatchTest, UploadNeedsAttachedMemoryOfEnoughSize) {
  TextBatch batch;
  std::vector<TextVertex> three(3, TextVertex{.x = 7});
  EXPECT_THROW(batch.upload_vertices(three), std::runtime_error);
  std::vector<TextVertex> memory(2);
  // The size is given in bytes, not vertices. The memory stays the caller's and must outlive the
  // uploads.
  batch.attach_vertex_memory(memory.data(), memory.size() * sizeof(TextVertex));
  EXPECT_THROW(batch.upload_vertices(three), std::runtime_error);
  batch.upload_vertices(std::span(three).first(2));
  EXPECT_EQ(batch.vertex_count, 2u);
  EXPECT_FLOAT_EQ(memory[1].x, 7);
  // An empty upload is valid and resets the count, which would otherwise still say 2.
  batch.upload_vertices({});
  EXPECT_EQ(batch.vertex_count, 0u);
  batch.attach_vertex_memory(nullptr, 0);
  EXPECT_FALSE(batch.has_vertex_memory());
}

TEST_F(TextBatchTest, ClearEmptiesTheQueueAndTheCount) {
  TextBatch batch;
  batch.add({.text = "q"});
  // This pointer leads into the batch's own queue and is dead after clear(), so the build has to
  // come first.
  const TextboxInstance* records[] = {&batch.boxes[0]};
  batch.build_for_atlas({"arial", false, 0}, records);
  EXPECT_EQ(batch.vertex_count, TextBatch::VERTICES_PER_GLYPH);
  batch.clear();
  EXPECT_TRUE(batch.boxes.empty());
  EXPECT_EQ(batch.vertex_count, 0u);
}

}  // namespace
}  // namespace morlo::engine

namespace morlo::engine {
namespace {

// Glyph colours travel as half floats: every half is its own nearest, halfway cases go to the even
// neighbour, and what lies past the half range or is not a number stays so.
TEST(HalfColorTest, FloatsBecomeTheNearestHalfTiesToEven) {
  for (std::uint32_t bits = 0; bits < 0x10000; ++bits) {
    const auto h = static_cast<std::uint16_t>(bits);
    // Many bit patterns are NaN and need not come back unchanged, so they are left out. The
    // infinities have a zero mantissa and stay in the loop.
    if ((h & 0x7C00) == 0x7C00 && (h & 0x3FF) != 0) continue;  // NaNs
    // ASSERT stops at the first mismatch, where EXPECT could print thousands.
    ASSERT_EQ(half_bits(half_value(h)), h) << bits;
  }
  EXPECT_EQ(half_bits(1.0F), 0x3C00);
  EXPECT_EQ(half_bits(1.0F + 1.0F / 2048), 0x3C00) << "halfway to the next half, the even one wins";
  // Halves just above 1 are 1/1024 apart. 3/2048 lies midway between 0x3C01 and 0x3C02, so the tie
  // goes up here, while the one above goes down.
  EXPECT_EQ(half_bits(1.0F + 3.0F / 2048), 0x3C02);
  EXPECT_EQ(half_bits(0.1F), 0x2E66);
  EXPECT_EQ(half_bits(-2.0F), 0xC000);
  // Subnormal halves count in steps of 2^-24, so 3 / 2^24 is exactly the third.
  EXPECT_EQ(half_bits(3.0F / 16777216), 0x0003) << "subnormal halves keep small alphas";
  EXPECT_EQ(half_bits(1e-9F), 0x0000);
  // The largest finite half is 65504, so this becomes infinity. 1e-9, in the line before, is under
  // half of the smallest step and becomes 0.
  EXPECT_EQ(half_bits(70000.0F), 0x7C00);
  // The mask checks the exponent and the quiet bit and leaves the sign and the rest of the payload
  // free.
  EXPECT_EQ(half_bits(std::numeric_limits<float>::quiet_NaN()) & 0x7E00, 0x7E00);
  EXPECT_FLOAT_EQ(half_value(0x3555), 0.33325195F);
}

// Layouts are remembered from draw to draw and frame to frame: what is drawn must stay what a batch
// that lays everything out afresh draws, across texts that differ in one character, in size, in
// direction or anchor, and across the memo filling up and starting over.
TEST_F(TextBatchTest, RememberedLayoutsDrawWhatAFreshLayoutDraws) {
  TextQueue queue;
  for (int i = 0; i < 6000; ++i) {
    // Labels come back after 5000 draws with another size: "label 13" is drawn at 15 for i = 13
    // and at 14 for i = 5013. A memo that looked at the text alone would return the wrong layout.
    const std::string text = i % 7 == 0 ? "Settings" : "label " + std::to_string(i % 5000);
    queue.push({.text = text, .font_size = 14.0 + (i % 3), .position = {double(i % 40) * 30, double(i / 40) * 20, 0},
                .y_down = i % 2 == 0, .anchor = i % 4 < 2 ? "top_left" : "center"});
  }
  std::vector<TextRef> refs;
  for (std::uint32_t i = 0; i < queue.size(); ++i) refs.push_back({&queue, i});
  const AtlasKey key{"arial", false, 0};
  TextBatch remembering;
  TextVertexArray first, second;
  std::vector<TextRectangle> rects;
  // Past MAX_GLYPHS in one build, so the frame is built in slices, as groups would be.
  const auto build_all = [&](TextBatch& batch, TextVertexArray& out) {
    for (std::size_t at = 0; at < refs.size(); at += 500) {
      // This overload appends to out, so consecutive slices line up as one frame in queue order.
      batch.build_for_atlas(key, std::span(refs).subspan(at, std::min<std::size_t>(500, refs.size() - at)), out, rects);
    }
  };
  build_all(remembering, first);
  // The same batch draws the frame again, now with layouts left over from the first pass. The
  // bytes must match exactly, with no tolerance.
  build_all(remembering, second);
  ASSERT_EQ(first.size(), second.size());
  EXPECT_EQ(std::memcmp(first.view().data(), second.view().data(), first.view().size_bytes()), 0);
  std::size_t at = 0;
  for (std::uint32_t i = 0; i < queue.size(); ++i) {
    // A new batch per record has nothing remembered, so its output is the reference for that
    // record's stretch of the frame.
    TextBatch fresh;
    TextVertexArray one;
    const TextRef ref{&queue, i};
    fresh.build_for_atlas(key, std::span(&ref, 1), one, rects);
    // Keeps the memcmp below from reading past the end of the frame.
    ASSERT_LE(at + one.size(), first.size());
    ASSERT_EQ(std::memcmp(one.view().data(), first.view().data() + at, one.view().size_bytes()), 0) << i;
    at += one.size();
  }
  // Together with the walk above, this shows that the frame holds nothing beyond the records' own
  // vertices.
  EXPECT_EQ(at, first.size());
}

// A queue keeps plain labels as heads only and the rest as whole records; both must read back as
// queued and draw as the records themselves do.
TEST_F(TextBatchTest, QueuedDrawsReadBackAndDrawLikeTheirRecords) {
  // The list mixes draws that fit in a head, where colour, transparency and anchor may vary, with
  // ones that need the whole record, such as boxes, underlines and insets. Their alternation also
  // breaks up the runs.
  const std::vector<TextboxInstance> records = {
      {.text = "plain", .font_size = 20, .position = {10, 20, 0.5}, .color = DrawColor::rgba(1, 0.5, 0.25, 0.5),
       .transparency = 0.5, .y_down = true, .anchor = "top_left"},
      {.text = "boxed", .font_size = 18, .position = {100, 50, 0}, .background_color = DrawColor::rgb(0, 0, 1),
       .border = true, .corner_radius = 3, .pad_left = 7, .box_width = 200, .y_down = true},
      {.text = "under", .font_type = "times", .font_size = 30, .rotation_z = 0.3, .bold = true, .underlined = true,
       .underline_layer_colors = std::vector<std::vector<double>>{{1, 0, 0}, {0, 1, 0}},
       .underline_layer_gaps = std::vector<double>{2}},
      {.text = "Left", .font_size = 16, .color = DrawColor::rgb(0.2, 0.3, 0.4), .anchor = "LEFT"},
      {.text = "inset", .font_size = 40, .y_down = true, .glyph_inset_px = 1.5},
      {.text = "plain again", .font_size = 20, .y_down = true},
  };
  TextQueue queue;
  queue.append(records);
  ASSERT_EQ(queue.size(), records.size());
  for (std::size_t i = 0; i < records.size(); ++i) EXPECT_EQ(queue[i], records[i]) << i;
  // A null result marks a draw held by its head alone. The boxed one must have a whole record
  // behind it.
  EXPECT_EQ(queue.full(queue.heads()[0]), nullptr);
  EXPECT_NE(queue.full(queue.heads()[1]), nullptr);

  // Two batches, so layouts remembered on one path cannot help the other.
  TextBatch by_records, by_queue;
  const auto& expected = by_records.group_by_atlas(records);
  const auto& got = by_queue.group_by_atlas(queue, TextQueue{});
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t g = 0; g < got.size(); ++g) {
    EXPECT_EQ(got[g].key, expected[g].key);
    std::size_t draws = 0;
    // A TextRef can stand for several consecutive draws, so the counts are summed and not the
    // entries.
    for (const TextRef& run : got[g].draws) draws += run.count;
    ASSERT_EQ(draws, expected[g].boxes.size());
    TextBuild want, have;
    TextVertexArray have_vertices;
    by_records.build_for_atlas(expected[g].key, expected[g].boxes, want);
    by_queue.build_for_atlas(got[g].key, got[g].draws, have_vertices, have.rectangles);
    ASSERT_EQ(have_vertices.size(), want.vertices.size());
    for (std::size_t v = 0; v < want.vertices.size(); ++v) {
      // Compared vertex by vertex, so a failure names the group and the vertex.
      EXPECT_EQ(std::memcmp(&have_vertices[v], &want.vertices[v], sizeof(TextVertex)), 0) << g << " " << v;
    }
    ASSERT_EQ(have.rectangles.size(), want.rectangles.size());
    for (std::size_t r = 0; r < want.rectangles.size(); ++r) {
      EXPECT_EQ(have.rectangles[r].center, want.rectangles[r].center);
      EXPECT_EQ(have.rectangles[r].lengths, want.rectangles[r].lengths);
      EXPECT_EQ(have.rectangles[r].color, want.rectangles[r].color);
      EXPECT_EQ(have.rectangles[r].fill, want.rectangles[r].fill);
    }
  }
  // Cleared and refilled, the queue reads back the new draws only.
  queue.clear();
  // This record differs from the one that held slot 0 before in text, size, colour and anchor, so
  // anything left from the earlier fill would show.
  queue.push(records[3]);
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_EQ(queue.back(), records[3]);
}

}  // namespace
}  // namespace morlo::engine

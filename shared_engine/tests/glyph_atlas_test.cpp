// shared_engine/tests/glyph_atlas_test.cpp — glyph atlases of real fonts (Liberation Sans stands in
// for Arial), their metrics against FreeType's own numbers, the cell grid, bold and inset atlases.
#include "shared_engine/glyph_atlas.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "shared_engine/font_registry.h"
#include "tests/support/temp_dir.h"

namespace morlo::engine {
namespace {
namespace fs = std::filesystem;

// Builds glyph atlases through the public calls and checks them against numbers got another way:
// advances read directly from the font tables, metrics worked out by hand, and small solid squares
// whose packed or eroded size is plain arithmetic. The real-font tests share process-wide font
// folders and an atlas cache, which their fixture resets on both sides of a test. The packing and
// erosion tests skip fonts and feed hand-made glyphs to the packer. The last tests release atlas
// pixels to a compact form and compare the rebuilt bytes with copies taken earlier. The absolute
// paths expect the Liberation and DejaVu fonts to be installed on the machine.
const fs::path LIBERATION = "/usr/share/fonts/truetype/liberation2";

// Reads advances straight from the font's tables, in font units, to check the atlas independently.
class FontUnits {
 public:
  explicit FontUnits(const fs::path& file) {
    FT_Init_FreeType(&lib_);
    // A failed load leaves a null face, which ok() reports and the destructor skips. Callers check
    // ok() because advance_px uses the face without a test.
    if (FT_New_Face(lib_, file.c_str(), 0, &face_) != 0) face_ = nullptr;
  }
  ~FontUnits() {
    // The face goes before the library, since FT_Done_FreeType destroys what the library still
    // owns and the face pointer would then dangle.
    if (face_) FT_Done_Face(face_);
    FT_Done_FreeType(lib_);
  }
  bool ok() const { return face_ != nullptr; }
  // The advance at the given em size in pixels, unhinted.
  double advance_px(char32_t c, int pixel_size) const {
    FT_Fixed advance = 0;
    // FT_LOAD_NO_SCALE gives the advance in whole font units, not 16.16 fixed point, so a single
    // multiply and divide yields pixels: 1479 * 64 / 2048 = 46.21875 for "H". No size has to be
    // set on the face first.
    FT_Get_Advance(face_, FT_Get_Char_Index(face_, c), FT_LOAD_NO_SCALE, &advance);
    return static_cast<double>(advance) * pixel_size / face_->units_per_EM;
  }

 private:
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
};

class GlyphAtlasTest : public ::testing::Test {
 protected:
  // Folders and cached atlases outlive a single test, so both are reset: an atlas cached under
  // other folders would otherwise answer for the same id.
  void SetUp() override {
    reset_font_folders();
    clear_font_atlas_cache();
  }
  // The reset is repeated afterwards because some tests point the folders at a temporary directory
  // that is gone once their body ends.
  void TearDown() override {
    reset_font_folders();
    clear_font_atlas_cache();
  }
};

// Alpha is the fourth byte of a pixel, and the value stays on the 0 to 255 scale although it is
// returned as a float. The coordinates are not range-checked.
float alpha_at(const FontAtlasData& a, int x, int y) { return a.rgba[(static_cast<size_t>(y) * a.width + x) * 4 + 3]; }

TEST_F(GlyphAtlasTest, ArialIsLiberationSansWithItsAdvancesAt64Px) {
  AtlasPtr atlas = build_font_atlas("arial");
  ASSERT_EQ(fs::path(atlas->source_file), LIBERATION / "LiberationSans-Regular.ttf");
  FontUnits units(LIBERATION / "LiberationSans-Regular.ttf");
  ASSERT_TRUE(units.ok());
  for (char32_t c : std::u32string_view(U"Hello, World! 0123 \u00B0")) {
    // The narrow tolerance holds only for unhinted advances; hinting that rounds to whole pixels
    // would turn 46.22 into 46 and fail.
    EXPECT_NEAR(atlas->glyph(c)->advance, units.advance_px(c, 64), 1e-3) << static_cast<unsigned>(c);
  }
  // Hand-checked: "H" is 1479 of 2048 units, so 46.22 px at 64 px.
  EXPECT_NEAR(atlas->glyph(U'H')->advance, 46.219, 1e-3);
}

struct MetricsCase {
  int pixel_size;
  float ascent;
  float descent;
};

class AtlasMetricsTest : public GlyphAtlasTest, public ::testing::WithParamInterface<MetricsCase> {};

// Liberation Sans: ascender 1854, descender -434 of 2048 units; FreeType rounds the line metrics
// outward to whole pixels (57.94 -> 58, 13.56 -> 14 at 64 px; 28.97 -> 29, 6.78 -> 7 at 32 px).
TEST_P(AtlasMetricsTest, AscentDescentAndLineHeight) {
  AtlasPtr atlas = build_font_atlas("arial", false, GetParam().pixel_size);
  EXPECT_EQ(atlas->pixel_size, GetParam().pixel_size);
  EXPECT_FLOAT_EQ(atlas->ascent, GetParam().ascent);
  EXPECT_FLOAT_EQ(atlas->descent, GetParam().descent);
  // The line height is built from the rounded metrics plus 2 pixels, so 58 + 14 + 2 = 74 at 64 px.
  EXPECT_FLOAT_EQ(atlas->line_height, GetParam().ascent + GetParam().descent + 2);
}

// At 16 px the same outward rounding gives 14.48 -> 15 and 3.39 -> 4.
INSTANTIATE_TEST_SUITE_P(Sizes, AtlasMetricsTest,
                         ::testing::Values(MetricsCase{64, 58, 14}, MetricsCase{32, 29, 7}, MetricsCase{16, 15, 4}));

TEST_F(GlyphAtlasTest, BoldAtlasUsesTheBoldFaceAndItsAdvances) {
  AtlasPtr regular = build_font_atlas("arial", false);
  AtlasPtr bold = build_font_atlas("arial", true);
  EXPECT_NE(regular, bold);
  EXPECT_TRUE(bold->bold);
  ASSERT_EQ(fs::path(bold->source_file), LIBERATION / "LiberationSans-Bold.ttf");
  FontUnits units(LIBERATION / "LiberationSans-Bold.ttf");
  for (char32_t c : std::u32string_view(U"itr")) {
    EXPECT_NEAR(bold->glyph(c)->advance, units.advance_px(c, 64), 1e-3);
    // Comparing with the regular face as well shows that the two weights do not share advances,
    // which a cache that ignored the bold flag would cause.
    EXPECT_GT(bold->glyph(c)->advance, regular->glyph(c)->advance);
  }
}

// Places that hold the "?" glyph (characters no installed font has) share its rectangle.
bool is_question_copy(const FontAtlasData& atlas, int i) {
  const GlyphInfo& q = *atlas.glyph(U'?');
  // The top left corner is enough to recognise a copy, because glyphs packed separately have
  // rectangles that do not overlap. The "?" place itself is excluded, as it would match trivially.
  return i != atlas_char_index(U'?') && atlas.glyphs[i].u0 == q.u0 && atlas.glyphs[i].v0 == q.v0;
}

// The first 96 sit in a 16 x 6 grid of equal cells as they always have; the places after them on
// shelves below it, every rectangle inside the atlas and apart from every other.
TEST_F(GlyphAtlasTest, FirstNinetySixKeepTheirGridAndTheRestPackBelowItApart) {
  AtlasPtr atlas = build_font_atlas("arial");
  float max_w = 0, max_h = 0;
  // Only the grid glyphs set the cell size; including the later places could give a larger cell
  // than the packer used.
  for (int i = 0; i < ATLAS_CHAR_COUNT; ++i) {
    max_w = std::max(max_w, atlas->glyphs[i].width);
    max_h = std::max(max_h, atlas->glyphs[i].height);
  }
  // The 4 is 2 pixels of padding on either side of the largest box, which is why the glyphs below
  // are expected at an offset of 2 inside their cells.
  const int cell_w = static_cast<int>(max_w) + 4, cell_h = static_cast<int>(max_h) + 4;
  ASSERT_EQ(atlas->width, 16 * cell_w);
  ASSERT_GT(atlas->height, 6 * cell_h);
  // Adding 15 before dividing by 16 rounds up to whole rows. The bound is three quarters of the
  // height that one cell per place would need.
  ASSERT_LT(atlas->height, (ATLAS_GLYPH_COUNT + 15) / 16 * cell_h * 3 / 4) << "the shelves pack tighter than cells";
  ASSERT_EQ(atlas->rgba.size(), static_cast<size_t>(atlas->width) * atlas->height * 4);
  struct Px {
    float x0, y0, x1, y1;
  };
  std::vector<Px> rects;
  for (int i = 0; i < ATLAS_GLYPH_COUNT; ++i) {
    const GlyphInfo& g = atlas->glyphs[i];
    // A place that copied "?" would share its rectangle and fail the overlap check below with a
    // misleading message, so it is ruled out first.
    ASSERT_FALSE(is_question_copy(*atlas, i)) << std::hex << static_cast<unsigned>(atlas_char(i));
    const Px r{g.u0 * atlas->width, g.v0 * atlas->height, g.u1 * atlas->width, g.v1 * atlas->height};
    EXPECT_NEAR(r.x1 - r.x0, g.width, 1e-3) << i;
    EXPECT_NEAR(r.y1 - r.y0, g.height, 1e-3) << i;
    if (i < ATLAS_CHAR_COUNT) {
      // Column is i % 16 and row is i / 16, so place 17 starts at x = cell_w + 2 and y = cell_h +
      // 2.
      EXPECT_FLOAT_EQ(r.x0, (i % 16) * cell_w + 2) << i;
      EXPECT_FLOAT_EQ(r.y0, (i / 16) * cell_h + 2) << i;
    } else {
      EXPECT_GE(r.y0, 6 * cell_h + 2 - 1e-3) << i;
      EXPECT_LE(r.x1, atlas->width + 1e-3) << i;
      EXPECT_LE(r.y1, atlas->height + 1e-3) << i;
    }
    for (size_t k = 0; k < rects.size(); ++k) {
      const Px& o = rects[k];
      // Two rectangles are apart when one ends at or before the other's start on either axis;
      // touching edges are allowed.
      const bool apart = r.x1 <= o.x0 || o.x1 <= r.x0 || r.y1 <= o.y0 || o.y1 <= r.y0;
      ASSERT_TRUE(apart) << "places " << k << " and " << i << " overlap";
    }
    // Rectangles are added in place order after the checks, so k in the message above is the place
    // number of the earlier glyph.
    rects.push_back(r);
  }
}

TEST_F(GlyphAtlasTest, InkIsWhiteWithCoverageAlphaOnlyInsideGlyphRectangles) {
  AtlasPtr atlas = build_font_atlas("arial");
  std::vector<bool> inside(static_cast<size_t>(atlas->width) * atlas->height, false);
  for (const GlyphInfo& g : atlas->glyphs) {
    // Texture coordinates are fractions stored as floats, so multiplying back may land just under
    // a whole pixel. Rounding avoids the shift of one pixel that truncation would cause.
    for (int y = static_cast<int>(std::lround(g.v0 * atlas->height)); y < std::lround(g.v1 * atlas->height); ++y) {
      for (int x = static_cast<int>(std::lround(g.u0 * atlas->width)); x < std::lround(g.u1 * atlas->width); ++x) {
        inside[static_cast<size_t>(y) * atlas->width + x] = true;
      }
    }
  }
  size_t inked = 0;
  for (size_t i = 0; i < inside.size(); ++i) {
    const std::uint8_t* p = &atlas->rgba[i * 4];
    if (p[3] == 0) {
      // Clear pixels must have no colour either. The compact form rebuilds colour from alpha, so a
      // stray colour here would stop the atlas from being released.
      EXPECT_EQ(p[0] + p[1] + p[2], 0);
      continue;
    }
    ++inked;
    // The check runs one way: ink must lie in a rectangle, while a rectangle may well contain
    // clear pixels.
    EXPECT_TRUE(inside[i]);
    EXPECT_EQ(p[0], 255);
  }
  // A floor on the ink count keeps the loop from passing on an empty atlas.
  EXPECT_GT(inked, 1000u);
  // The "H" rectangle: its left and right stems reach the rectangle's edges (no stray padding).
  const GlyphInfo& h = *atlas->glyph(U'H');
  int x0 = static_cast<int>(std::lround(h.u0 * atlas->width)), y0 = static_cast<int>(std::lround(h.v0 * atlas->height));
  int mid = y0 + static_cast<int>(h.height) / 2;
  EXPECT_GT(alpha_at(*atlas, x0, mid), 128);
  EXPECT_GT(alpha_at(*atlas, x0 + static_cast<int>(h.width) - 1, mid), 128);
}

TEST_F(GlyphAtlasTest, CapitalsSitOnTheBaselineAndDescendersReachBelowIt) {
  AtlasPtr atlas = build_font_atlas("arial");
  const GlyphInfo& H = *atlas->glyph(U'H');
  // bottom is measured downward from the baseline, so 0 means resting on it and a positive value
  // means reaching below.
  EXPECT_NEAR(H.bottom, 0, 0.5);
  // 1409 * 64 / 2048 is about 44.03 px; the tolerance of one pixel leaves room for rasterising to
  // whole rows.
  EXPECT_NEAR(H.top, 1409.0 * 64 / 2048, 1.0);  // cap height 1409 units
  const GlyphInfo& p = *atlas->glyph(U'p');
  EXPECT_GT(p.bottom, 10);
  EXPECT_FLOAT_EQ(p.top + p.bottom, p.height);
}

// A hyphen, a quote, "=" and "°" lie wholly above the baseline; their quads keep the ink's own
// height rather than being stretched down to the baseline.
TEST_F(GlyphAtlasTest, GlyphsAboveTheBaselineKeepTheirOwnHeight) {
  AtlasPtr atlas = build_font_atlas("arial");
  for (char32_t c : std::u32string_view(U"-'\"=\u00B0^")) {
    const GlyphInfo& g = *atlas->glyph(c);
    // A negative bottom means the ink ends above the baseline. With top 30 and bottom -20, for
    // example, the quad is 10 px high, not 30.
    EXPECT_LT(g.bottom, 0) << static_cast<unsigned>(c);
    EXPECT_FLOAT_EQ(g.top + g.bottom, g.height) << static_cast<unsigned>(c);
  }
}

TEST_F(GlyphAtlasTest, IdIsCachedByItsNormalFormAndKeptAsRequested) {
  AtlasPtr first = build_font_atlas(" ARIAL ");
  // The cached atlas carries the spelling of the request that built it, so the later "arial" call
  // returns an object whose font_type is still " ARIAL ".
  EXPECT_EQ(first->font_type, " ARIAL ");
  EXPECT_EQ(build_font_atlas("arial"), first);
  EXPECT_EQ(build_font_atlas(""), first);
  // Padding is part of the cache key, since it changes the layout.
  EXPECT_NE(build_font_atlas("arial", false, 64, 3), first);
  clear_font_atlas_cache();
  AtlasPtr again = build_font_atlas("arial");
  // Because first is still held, its address cannot be reused, so differing pointers do prove a
  // rebuild.
  EXPECT_NE(again, first);
  EXPECT_EQ(first->glyph(U'H')->advance, again->glyph(U'H')->advance);  // the old one stays valid
}

// place is -1 for a character outside the set; the reverse lookup is then skipped, as there is no
// place to look up.
struct PlaceCase {
  char32_t c;
  int place;
};
class AtlasPlaceTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(AtlasPlaceTest, CharacterHasItsFixedPlace) {
  EXPECT_EQ(atlas_char_index(GetParam().c), GetParam().place);
  if (GetParam().place >= 0) {
    EXPECT_EQ(atlas_char(GetParam().place), GetParam().c);
  }
}
// Places are consecutive within each range. "~" is 0x7E - 0x20 = 94 and the degree sign takes 95,
// so U+00A0 starts at 96. U+00B0 is left out of its own range, which puts U+00B1 at 112 directly
// after U+00AF at 111. U+00FF is then 112 + 78 = 190, and U+017F is 191 + 127 = 318.
INSTANTIATE_TEST_SUITE_P(
    Places, AtlasPlaceTest,
    ::testing::Values(PlaceCase{U' ', 0}, PlaceCase{U'~', 94}, PlaceCase{U'\u00B0', 95}, PlaceCase{U'\u00A0', 96},
                      PlaceCase{U'\u00AF', 111}, PlaceCase{U'\u00B1', 112}, PlaceCase{U'\u00FF', 190},
                      PlaceCase{U'\u0100', 191}, PlaceCase{U'\u017F', 318}, PlaceCase{U'\u2013', 319},
                      PlaceCase{U'\u2715', ATLAS_GLYPH_COUNT - 1}, PlaceCase{U'\n', -1}, PlaceCase{U'\u007F', -1},
                      PlaceCase{U'\u0180', -1}, PlaceCase{U'\u2011', -1}, PlaceCase{U'\u4E2D', -1},
                      PlaceCase{U'\U0001F600', -1}));

TEST(AtlasPlaceTest, EveryPlaceHoldsOneCharacter) {
  // The round trip also rules out duplicates: a character held at two places could map back to
  // just one of them.
  for (int i = 0; i < ATLAS_GLYPH_COUNT; ++i) EXPECT_EQ(atlas_char_index(atlas_char(i)), i) << i;
  EXPECT_EQ(atlas_char(ATLAS_GLYPH_COUNT), 0u);
}

// Liberation Sans has the accented letters and most punctuation; the check mark comes from DejaVu
// Sans; a character beyond the set draws as "?".
TEST_F(GlyphAtlasTest, WhatTheFontLacksComesFromDejaVuSans) {
  const fs::path dejavu = "/usr/share/fonts/truetype/dejavu";
  // The engine folder does not exist on purpose, so fonts come from the two system folders alone.
  set_font_folders({.engine_dir = "/nonexistent/shared_engine", .system_dirs = {LIBERATION, dejavu}});
  AtlasPtr atlas = build_font_atlas("arial");
  ASSERT_EQ(fs::path(atlas->source_file), LIBERATION / "LiberationSans-Regular.ttf");
  FontUnits liberation(LIBERATION / "LiberationSans-Regular.ttf"), dejavu_sans(dejavu / "DejaVuSans.ttf");
  for (char32_t c : std::u32string_view(U"\u00E9\u00DC\u0141\u2014\u2026\u2192")) {
    EXPECT_NEAR(atlas->glyph(c)->advance, liberation.advance_px(c, 64), 1e-3) << static_cast<unsigned>(c);
  }
  EXPECT_NEAR(atlas->glyph(U'\u2713')->advance, dejavu_sans.advance_px(U'\u2713', 64), 1e-3);
  EXPECT_FALSE(is_question_copy(*atlas, atlas_char_index(U'\u2713')));
  // Outside the set glyph() gives null, so callers that draw arbitrary text need
  // glyph_or_fallback().
  EXPECT_EQ(atlas->glyph(U'\u4E2D'), nullptr);
  EXPECT_EQ(atlas->glyph_or_fallback(U'\u4E2D'), atlas->glyph(U'?'));
}

TEST_F(GlyphAtlasTest, WithoutAFallbackFontAMissingCharacterIsTheQuestionMark) {
  set_font_folders({.engine_dir = "/nonexistent/shared_engine", .system_dirs = {LIBERATION}});
  AtlasPtr atlas = build_font_atlas("arial");
  const GlyphInfo& check = *atlas->glyph(U'\u2713');
  const GlyphInfo& question = *atlas->glyph(U'?');
  // A character inside the set that no font supplies still has a non-null glyph, a copy of "?".
  // That differs from a character outside the set, which gives null.
  EXPECT_TRUE(is_question_copy(*atlas, atlas_char_index(U'\u2713')));
  EXPECT_EQ(check.advance, question.advance);
  EXPECT_EQ(check.u1, question.u1);
  EXPECT_EQ(check.top, question.top);
  EXPECT_FALSE(is_question_copy(*atlas, atlas_char_index(U'\u00E9')));
}

TEST_F(GlyphAtlasTest, DamagedFontFileFallsBackToTheNextFontWithAConsoleLine) {
  morlo::testing::TempDir tmp;
  // The engine's own fonts folder is searched ahead of the system folders, so this broken file is
  // tried first.
  morlo::testing::write_text(tmp / "shared_engine" / "assets" / "fonts" / "arial.ttf", "not a font at all");
  set_font_folders({.engine_dir = tmp / "shared_engine", .system_dirs = {LIBERATION}});
  ::testing::internal::CaptureStdout();
  AtlasPtr atlas = build_font_atlas("arial");
  // Capture ends before the assertions, so their own output is not swallowed.
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(fs::path(atlas->source_file), LIBERATION / "LiberationSans-Regular.ttf");
  EXPECT_NE(out.find("[font] cannot load font file"), std::string::npos) << out;
  EXPECT_NE(out.find("arial.ttf"), std::string::npos) << out;
  EXPECT_FLOAT_EQ(atlas->ascent, 58);
}

TEST_F(GlyphAtlasTest, NoFontFileAtAllGivesTheBuiltInBoxFont) {
  morlo::testing::TempDir tmp;
  set_font_folders({.engine_dir = tmp / "shared_engine", .system_dirs = {}});
  AtlasPtr atlas = build_font_atlas("arial");
  EXPECT_TRUE(atlas->source_file.empty());
  // These are the box font's own small metrics, not the 58 and 14 that Arial gives at the same
  // default size.
  EXPECT_FLOAT_EQ(atlas->ascent, 10);
  EXPECT_FLOAT_EQ(atlas->descent, 2);
  EXPECT_FLOAT_EQ(atlas->glyph(U'A')->advance, 6);
  EXPECT_FLOAT_EQ(atlas->glyph(U'A')->top, 8);
}

TEST_F(GlyphAtlasTest, LilitaOneFromTheEngineFolderRasterises) {
  AtlasPtr atlas = build_font_atlas("lilitaone");
  EXPECT_EQ(fs::path(atlas->source_file).filename(), "LilitaOne-Regular.ttf");
  EXPECT_GT(atlas->ascent, 40);
}

// ---- Packing and erosion on small hand-made glyphs -----------------------------------------

std::vector<detail::RasterGlyph> blank_glyphs() {
  // One entry per grid place, with no ink and an advance of 10. Tests fill in just the glyphs they
  // need, so those alone decide the cell size.
  std::vector<detail::RasterGlyph> glyphs(ATLAS_CHAR_COUNT);
  for (auto& g : glyphs) g.advance = 10;
  return glyphs;
}

// top is the height above the baseline, so a box with h greater than top hangs below it by h -
// top.
detail::RasterGlyph solid(int w, int h, int top) {
  return detail::RasterGlyph{.left = 1, .top = top, .width = w, .rows = h, .advance = 12,
                             .coverage = std::vector<std::uint8_t>(static_cast<size_t>(w) * h, 255)};
}

TEST(AtlasPackTest, ZeroAdvanceSpaceGetsAThirdOfTheEm) {
  auto glyphs = blank_glyphs();
  glyphs[0].advance = 0;
  FontAtlasData atlas = detail::pack_glyph_atlas(glyphs, 50, 10, 64, 2);
  // Place 0 is the space. The substitute advance is 0.35 of the em: 64 * 0.35 = 22.4.
  EXPECT_FLOAT_EQ(atlas.glyphs[0].advance, 22.4f);
  EXPECT_FLOAT_EQ(atlas.glyphs[0].width, 0);
  EXPECT_FLOAT_EQ(atlas.glyphs[0].u1, 0);
}

TEST(AtlasPackTest, SizeFollowsOnlyTheLargestGlyphBox) {
  auto glyphs = blank_glyphs();
  glyphs[atlas_char_index(U'A')] = solid(7, 9, 9);
  glyphs[atlas_char_index(U'g')] = solid(3, 12, 4);
  FontAtlasData atlas = detail::pack_glyph_atlas(glyphs, 50, 10, 64, 2);
  // Width and height are taken from different glyphs: 7 from "A" and 12 from "g" give cells of 11
  // x 16 and an atlas of 176 x 96.
  EXPECT_EQ(atlas.width, 16 * (7 + 4));
  EXPECT_EQ(atlas.height, 6 * (12 + 4));
  const GlyphInfo& g = *atlas.glyph(U'g');
  EXPECT_FLOAT_EQ(g.top, 4);
  // 12 rows with 4 above the baseline leave 8 below it.
  EXPECT_FLOAT_EQ(g.bottom, 8);
  EXPECT_FLOAT_EQ(g.bearing_x, 1);
  EXPECT_FLOAT_EQ(atlas.line_height, 62);
}

// A place no font filled, and every place past the glyphs given, measures and draws as "?"; the
// missing glyph's box does not grow the cells.
TEST(AtlasPackTest, MissingAndUngivenPlacesHoldTheQuestionMark) {
  auto glyphs = blank_glyphs();
  glyphs[atlas_char_index(U'?')] = solid(5, 8, 8);
  // This adds places 96 to 99. Place 97 is then marked missing, so three real glyphs remain for
  // the shelf.
  glyphs.resize(ATLAS_CHAR_COUNT + 4, solid(3, 3, 3));
  glyphs[ATLAS_CHAR_COUNT + 1] = solid(40, 40, 40);
  glyphs[ATLAS_CHAR_COUNT + 1].missing = true;
  FontAtlasData atlas = detail::pack_glyph_atlas(glyphs, 50, 10, 64, 2);
  EXPECT_EQ(atlas.width, 16 * (5 + 4));
  // The grid takes 6 * 12 = 72 rows and the shelf 3 + 4 = 7, so 79 in all. Had the missing 40 x 40
  // box counted, both size checks would fail.
  EXPECT_EQ(atlas.height, 6 * (8 + 4) + (3 + 4)) << "one shelf of the three 3 x 3 glyphs under the grid";
  const GlyphInfo& q = *atlas.glyph(U'?');
  // These are a place marked missing, the first place past the 100 glyphs given, and the last
  // place of the set.
  for (int i : {ATLAS_CHAR_COUNT + 1, ATLAS_CHAR_COUNT + 4, ATLAS_GLYPH_COUNT - 1}) {
    EXPECT_EQ(atlas.glyphs[i].u0, q.u0) << i;
    EXPECT_EQ(atlas.glyphs[i].width, 5) << i;
    EXPECT_EQ(atlas.glyphs[i].advance, 12) << i;
  }
  EXPECT_EQ(atlas.glyphs[ATLAS_CHAR_COUNT].width, 3);
  // One glyph fewer than the 96 of the grid is refused with an exception; a shortage after the
  // grid is filled with "?" instead.
  EXPECT_THROW(detail::pack_glyph_atlas(std::vector<detail::RasterGlyph>(95), 50, 10, 64, 2), std::invalid_argument);
}

TEST(AtlasPackTest, NegativePaddingPacksWithoutOverlap) {
  auto glyphs = blank_glyphs();
  glyphs[atlas_char_index(U'A')] = solid(7, 9, 9);
  glyphs[atlas_char_index(U'B')] = solid(7, 9, 9);
  FontAtlasData atlas = detail::pack_glyph_atlas(glyphs, 50, 10, 64, -3);
  // Negative padding counts as 0, so cells are 7 wide. Taken literally, 7 - 6 would give cells 1
  // pixel wide and neighbouring glyphs would overlap.
  EXPECT_EQ(atlas.width, 16 * 7);
  EXPECT_LE(atlas.glyph(U'A')->u1, atlas.glyph(U'B')->u0);
}

std::shared_ptr<FontAtlasData> square_atlas(int side) {
  auto glyphs = blank_glyphs();
  glyphs[atlas_char_index(U'A')] = solid(side, side, side);
  return std::make_shared<FontAtlasData>(detail::pack_glyph_atlas(glyphs, 50, 10, 64, 2));
}

int inked_pixels(const FontAtlasData& a) {
  int n = 0;
  // Starting at byte 3 and stepping by 4 visits alpha values alone; each comparison adds 0 or 1.
  for (size_t i = 3; i < a.rgba.size(); i += 4) n += a.rgba[i] > 0;
  return n;
}

// The inset is truncated to a whole n and the side becomes 7 - 2n, but not below 0: 2.7 counts as
// 2 and leaves 3, while 4 would give -1 and leaves no ink.
struct ErodeCase {
  double inset;
  int remaining_side;  // of a 7 x 7 solid square
};

class ErodeTest : public ::testing::TestWithParam<ErodeCase> {};

// Inset 1 is a 3 x 3 minimum window, inset 2 a 5 x 5 one; ink at the rectangle's edge erodes too.
TEST_P(ErodeTest, SolidSquareShrinksByTheInsetOnEverySide) {
  AtlasPtr base = square_atlas(7);
  AtlasPtr eroded = erode_font_atlas(base, GetParam().inset);
  EXPECT_EQ(inked_pixels(*eroded), GetParam().remaining_side * GetParam().remaining_side);
  EXPECT_EQ(eroded->width, base->width);
  // Erosion changes pixels, not layout: the rectangle stays as large as before, so text measured
  // with the base atlas still fits.
  EXPECT_EQ(eroded->glyph(U'A')->u0, base->glyph(U'A')->u0);
  EXPECT_EQ(eroded->ascent, base->ascent);
  // The eroded pixels lose their colour too; the kept ones are still white.
  for (size_t i = 0; i < eroded->rgba.size(); i += 4) {
    if (eroded->rgba[i + 3] == 0) EXPECT_EQ(eroded->rgba[i], 0);
    else EXPECT_EQ(eroded->rgba[i], 255);
  }
}

INSTANTIATE_TEST_SUITE_P(Insets, ErodeTest,
                         ::testing::Values(ErodeCase{1, 5}, ErodeCase{2, 3}, ErodeCase{2.7, 3}, ErodeCase{3, 1},
                                           ErodeCase{4, 0}));

TEST(ErodeSameTest, InsetThatTruncatesToZeroReturnsTheBaseItself) {
  AtlasPtr base = square_atlas(5);
  EXPECT_EQ(erode_font_atlas(base, 0), base);
  EXPECT_EQ(erode_font_atlas(base, 0.9), base);
  EXPECT_EQ(erode_font_atlas(base, -3), base);
  // Both insets truncate to 1 and return the same object, so the eroded copy is shared rather than
  // built twice.
  EXPECT_EQ(erode_font_atlas(base, 1), erode_font_atlas(base, 1.5));
}

TEST_F(GlyphAtlasTest, InsetAtlasOfARealFontKeepsLayoutAndShrinksInk) {
  AtlasPtr base = build_font_atlas("arial");
  EXPECT_EQ(build_font_atlas_inset("arial", false, 64, 0.5), base);
  AtlasPtr inset = build_font_atlas_inset("arial", false, 64, 2);
  EXPECT_NE(inset, base);
  EXPECT_EQ(build_font_atlas_inset(" Arial", false, 64, 2), inset);
  EXPECT_LT(inked_pixels(*inset), inked_pixels(*base) * 3 / 4);
  EXPECT_GT(inked_pixels(*inset), 0);
  EXPECT_EQ(inset->line_height, base->line_height);
  EXPECT_EQ(inset->glyph(U'W')->advance, base->glyph(U'W')->advance);
  // A different padding is a different base, so it never shares the eroded copy.
  EXPECT_NE(build_font_atlas_inset("arial", false, 64, 2, 3)->width, inset->width);
}

// Once on the GPU an atlas keeps only its coverage runs; every reader after that gets the very
// bytes it had, base and inset atlases alike, and the next release frees them again.
TEST_F(GlyphAtlasTest, ReleasedPixelsComeBackByteForByteFromAnEighthOfTheirSize) {
  AtlasPtr base = build_font_atlas("arial");
  AtlasPtr inset = build_font_atlas_inset("arial", false, 64, 2);
  // The expected bytes are copied out before the release, so later comparisons do not depend on
  // the atlas rebuilding itself.
  const std::vector<std::uint8_t> base_bytes(base->rgba.begin(), base->rgba.end());
  const std::vector<std::uint8_t> inset_bytes(inset->rgba.begin(), inset->rgba.end());
  ASSERT_EQ(base_bytes.size(), static_cast<size_t>(base->width) * base->height * 4);

  // The result is the number of bytes freed over the cached atlases. The exact sum works because
  // SetUp emptied the cache, leaving just these two.
  EXPECT_EQ(release_font_atlas_pixels(), base_bytes.size() + inset_bytes.size());
  // held() reports the state without rebuilding the pixels, unlike begin(), so checking it does
  // not disturb the next release.
  EXPECT_FALSE(base->rgba.held());
  EXPECT_FALSE(inset->rgba.held());
  EXPECT_LT(base->rgba.compact_bytes(), base_bytes.size() / 8);
  EXPECT_EQ(release_font_atlas_pixels(), 0u) << "nothing was read since";

  // Reading after a release rebuilds the full bytes; the returned handle shares ownership of them.
  const auto held = base->rgba.pixels();  // as a reader on another thread holds them
  EXPECT_EQ(*held, base_bytes);
  // This read brings the inset atlas back too, which is why the next release counts both sizes
  // again.
  EXPECT_EQ(std::vector<std::uint8_t>(inset->rgba.begin(), inset->rgba.end()), inset_bytes);
  EXPECT_EQ(alpha_at(*base, 0, 0), base_bytes[3]);
  EXPECT_EQ(release_font_atlas_pixels(), base_bytes.size() + inset_bytes.size());
  EXPECT_EQ(*held, base_bytes) << "a holder keeps its bytes through a release";
  // An atlas copied from a released one reads the same bytes.
  const FontAtlasData copy = *base;
  // The base is in its released state when copied, so the copy has to rebuild from the compact
  // runs.
  EXPECT_TRUE(std::equal(copy.rgba.begin(), copy.rgba.end(), base_bytes.begin(), base_bytes.end()));
}

struct RunsCase {
  const char* name;
  std::vector<std::uint8_t> alphas;
};

class AtlasRunsTest : public ::testing::TestWithParam<RunsCase> {};

std::vector<std::uint8_t> white_ink(const std::vector<std::uint8_t>& alphas) {
  std::vector<std::uint8_t> rgba;
  for (std::uint8_t a : alphas) {
    // Colour follows from alpha: 255 where there is any ink and 0 elsewhere. This is the form
    // release() can restore, so an alpha of 1 still gets full white.
    const std::uint8_t c = a ? 255 : 0;
    rgba.insert(rgba.end(), {c, c, c, a});
  }
  return rgba;
}

TEST_P(AtlasRunsTest, ReleasedBytesAreBuiltAgainExactly) {
  const std::vector<std::uint8_t> bytes = white_ink(GetParam().alphas);
  AtlasPixels pixels(bytes);
  ASSERT_TRUE(pixels.release());
  EXPECT_FALSE(pixels.held());
  // size() keeps reporting the full byte count while the pixels are released.
  EXPECT_EQ(pixels.size(), bytes.size());
  EXPECT_EQ(std::vector<std::uint8_t>(pixels.begin(), pixels.end()), bytes);
}

std::vector<std::uint8_t> repeated(std::initializer_list<std::pair<int, std::uint8_t>> runs) {
  std::vector<std::uint8_t> out;
  for (auto [n, a] : runs) out.insert(out.end(), static_cast<size_t>(n), a);
  return out;
}

// The patterns cover a single run, runs of one pixel, ink at both ends, and runs too long for one
// byte: 300 and 20000 exceed 255, so their lengths have to be split or stored wider.
INSTANTIATE_TEST_SUITE_P(
    Patterns, AtlasRunsTest,
    ::testing::Values(RunsCase{"AllClear", repeated({{300, 0}})}, RunsCase{"AllInk", repeated({{300, 9}})},
                      RunsCase{"Alternating", {0, 1, 0, 255, 0, 7, 0}},
                      RunsCase{"RunsLongerThanOneCountByte", repeated({{20000, 0}, {200, 128}, {129, 0}, {1, 3}})},
                      RunsCase{"InkFirstAndLast", {200, 0, 0, 0, 17}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AtlasPixelsTest, ColoursTheAlphaDoesNotImplyAreNeverReleased) {
  std::vector<std::uint8_t> bytes = white_ink({0, 40, 0});
  // Byte 4 is the red of the second pixel, whose alpha is 40, so white ink would need 255 there.
  bytes[4] = 10;  // a tinted ink pixel: the alpha plane alone would lose it
  AtlasPixels tinted(bytes);
  // A refused release leaves the pixels held and unchanged, so callers must not assume that memory
  // was freed.
  EXPECT_FALSE(tinted.release());
  EXPECT_TRUE(tinted.held());
  EXPECT_EQ(std::vector<std::uint8_t>(tinted.begin(), tinted.end()), bytes);
  std::vector<std::uint8_t> dark = white_ink({0, 0});
  dark[1] = 1;  // colour under no ink
  AtlasPixels clear_but_coloured(dark);
  EXPECT_FALSE(clear_but_coloured.release());
}

}  // namespace
}  // namespace morlo::engine

// designer/sprites/tests/glyphs_test.cpp — the glyph bank cut from a synthetic fixed-advance atlas,
// sprite text laid out from it, and the invariants of a bank built from the real font.
#include <gtest/gtest.h>

#include "designer/sprites/glyphs.h"
#include "designer/sprites/tests/glyph_atlas_fixture.h"
#include "designer/sprites/text_draw.h"

namespace morlo::sprites {
namespace {

// The bank must precede glyphs, whose constructor fills it. The colour has three different
// channels so that a swapped order would show in the pixel checks.
class GlyphLayoutTest : public ::testing::Test {
 protected:
  TextureBank bank;
  GlyphBank glyphs{bank, fixtures::fixed_advance_atlas(8, 12), 12, {200, 100, 50, 255}, false};
  SpriteLists sprites;
};

// A key is the prefix, a colon and the code point in decimal, so U+2014 becomes g12:8212. A
// texture is as wide as the ink but as high as the whole line, which lets quads share one top
// edge. A character outside the set gives a null glyph.
TEST_F(GlyphLayoutTest, EveryCharacterOfTheSetHasAKeyedOneLineTexture) {
  EXPECT_EQ(bank.size(), static_cast<std::size_t>(engine::ATLAS_GLYPH_COUNT));
  EXPECT_EQ(glyphs.key_prefix, "g12");
  EXPECT_EQ(glyphs.tex_key.at(U'A'), "g12:65");
  EXPECT_EQ(glyphs.tex_key.at(U'\u00B0'), "g12:176");
  EXPECT_EQ(glyphs.tex_key.at(U'\u00E9'), "g12:233");
  EXPECT_EQ(glyphs.tex_key.at(U'\u0141'), "g12:321");
  EXPECT_EQ(glyphs.tex_key.at(U'\u2014'), "g12:8212");
  EXPECT_EQ(glyphs.glyph(U'\u4E2D'), nullptr);
  EXPECT_EQ(glyphs.glyph(U'~')->advance, 8);
  EXPECT_EQ(glyphs.line_height, 15);
  EXPECT_EQ(glyphs.ascent, 10);
  const Texture& a = bank.get("g12:65");
  EXPECT_EQ(a.w, 6);
  EXPECT_EQ(a.h, 15);
  EXPECT_EQ(glyphs.bearing_x.at(U'A'), 1);
  // The ink's first row lies `ascent - top` = 0 rows down, in the bank's colour.
  EXPECT_EQ((std::vector<std::uint8_t>(a.rgba->begin(), a.rgba->begin() + 4)),
            (std::vector<std::uint8_t>{200, 100, 50, 255}));
  // Below the ink (rows 10..14) the texture is transparent.
  EXPECT_EQ((*a.rgba)[(12 * 6) * 4 + 3], 0);
  // A character without ink still gets a texture, one transparent pixel, so a lookup by its key
  // works.
  const Texture& space = bank.get("g12:32");
  EXPECT_EQ(space.w, 1);
  EXPECT_EQ(space.h, 1);
  EXPECT_EQ((*space.rgba)[3], 0);
}

// Both banks write into the same texture bank, so different prefixes keep their keys apart. A
// given prefix replaces the derived one whole, including the b for bold.
TEST_F(GlyphLayoutTest, BoldBankTakesItsOwnPrefixAndAGivenOneWins) {
  TextureBank other;
  GlyphBank bold(other, fixtures::fixed_advance_atlas(), 12, GLYPH_DEFAULT_COLOR, true);
  EXPECT_EQ(bold.tex_key.at(U'A'), "g12b:65");
  GlyphBank named(other, fixtures::fixed_advance_atlas(), 12, GLYPH_DEFAULT_COLOR, true, "lbl");
  EXPECT_EQ(named.tex_key.at(U'A'), "lbl:65");
}

// The tag ends in the character's index in the text, not in a running quad number, so the skipped
// space leaves a gap from 0 to 2. The b starts at 100 + 2 * 8 plus its bearing of 1, and the
// returned pen is 100 + 3 * 8.
TEST_F(GlyphLayoutTest, TheSpaceDrawsNothingAndLaterCharactersKeepTheirPositions) {
  const double end = append_string(sprites, glyphs, "a b", 100, 50, "ui:t:");
  EXPECT_EQ(end, 124);
  ASSERT_EQ(sprites.size(), 2u);
  EXPECT_EQ(sprites.tag, (std::vector<std::string>{"ui:t:0", "ui:t:2"}));
  EXPECT_EQ(sprites.x0[1], 100 + 16 + 1);
  EXPECT_EQ(sprites.x1[1], 100 + 16 + 1 + 6);
  EXPECT_EQ(sprites.y0[1], 50);
  EXPECT_EQ(sprites.y1[1], 65);
  EXPECT_EQ(sprites.layer[0], LAYER_TEXT);
  EXPECT_EQ(sprites.tex_key[1], "g12:98");
}

// A text with its expected total advance and the number of characters that produce a quad.
struct WidthRow {
  const char* name;
  const char* text;
  double width;
  std::size_t quads;
};

class StringWidthTest : public GlyphLayoutTest, public ::testing::WithParamInterface<WidthRow> {};

// Measuring and drawing must agree: the pen returned from a start of 10 has to be 10 plus the
// measured width, or centred text and carets would drift.
TEST_P(StringWidthTest, WidthAndPenAgree) {
  const WidthRow& r = GetParam();
  EXPECT_EQ(string_width(glyphs, r.text), r.width);
  EXPECT_EQ(append_string(sprites, glyphs, r.text, 10, 0, "ui:w:", LAYER_MODAL_TEXT), 10 + r.width);
  EXPECT_EQ(sprites.size(), r.quads);
}

// A character outside the set draws nothing but still advances the pen by 6, so the mixed row is 8
// + 6 + 8 = 22 wide with two quads. The emoji counts as one character despite its four bytes.
INSTANTIATE_TEST_SUITE_P(Rows, StringWidthTest,
                         ::testing::Values(WidthRow{"empty", "", 0, 0}, WidthRow{"two", "ab", 16, 2},
                                         WidthRow{"cjk_outside_the_set", "a\u4E2Db", 8 + 6 + 8, 2},
                                         WidthRow{"degree_sign", "90\u00B0", 24, 3},
                                         WidthRow{"emoji_outside_the_set", "\U0001F600", 6, 0},
                                         WidthRow{"accent_and_arrow_in_the_set", "\u00E9\u2192", 16, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Replacing works by tag prefix, and the closing colon matters: without it, title:1 would also
// match title:10 and remove the other label. The four quads of the new text replace the three old
// ones.
TEST_F(GlyphLayoutTest, SetStringTwiceLeavesOneCopyAndOtherLabelsAlone) {
  set_string(sprites, glyphs, "Old", 0, 0, "ui:bot:title:1:");
  set_string(sprites, glyphs, "Other", 0, 20, "ui:bot:title:10:");
  set_string(sprites, glyphs, "New!", 0, 0, "ui:bot:title:1:");
  std::size_t mine = 0, other = 0;
  for (const std::string& t : sprites.tag) {
    mine += t.starts_with("ui:bot:title:1:") ? 1 : 0;
    other += t.starts_with("ui:bot:title:10:") ? 1 : 0;
  }
  EXPECT_EQ(mine, 4u);
  EXPECT_EQ(other, 5u);
}

// The text is 16 wide, so its pen starts at 50 - 8 = 42 and the ink one pixel later. Empty text
// adds no quads but still clears what the tag held before.
TEST_F(GlyphLayoutTest, TextInABoxIsCentredAndEmptyTextOnlyRemoves) {
  set_string_in_box(sprites, glyphs, "ab", 0, 0, 100, 35, "ui:b:");
  ASSERT_EQ(sprites.size(), 2u);
  EXPECT_EQ(sprites.x0[0], 50 - 8 + 1);
  EXPECT_EQ(sprites.y0[0], 17.5 - 7.5);
  set_string_in_box(sprites, glyphs, "", 0, 0, 100, 35, "ui:b:");
  EXPECT_EQ(sprites.size(), 0u);
}

// Real metrics depend on the installed font, so this checks relations instead of exact sizes.
TEST(GlyphRealFontTest, TheArialBankKeepsTheLayoutInvariants) {
  TextureBank bank;
  const GlyphBank glyphs(bank, 13);
  EXPECT_EQ(bank.size(), static_cast<std::size_t>(engine::ATLAS_GLYPH_COUNT));
  EXPECT_GT(glyphs.ascent, 0);
  EXPECT_GT(glyphs.line_height, glyphs.ascent);
  for (const auto& [c, adv] : glyphs.advance) {
    EXPECT_GE(adv, 1.0f) << static_cast<unsigned>(c);
    const Texture& t = bank.get(glyphs.tex_key.at(c));
    // Either the one-pixel texture of a character without ink, or a texture of full line height.
    EXPECT_TRUE((t.w == 1 && t.h == 1) || t.h == static_cast<int>(glyphs.line_height)) << static_cast<unsigned>(c);
    EXPECT_EQ(t.rgba->size(), static_cast<std::size_t>(t.w) * t.h * 4);
  }
  EXPECT_GE(glyphs.advance.at(U' '), 0.35f * 13);
  EXPECT_GT(bank.get(glyphs.tex_key.at(U'W')).w, 1);  // a real letter has ink
  // Shows that the advances are proportional and come from the font, not from one fixed width.
  EXPECT_GT(string_width(glyphs, "WWW"), string_width(glyphs, "iii"));
}

}  // namespace
}  // namespace morlo::sprites

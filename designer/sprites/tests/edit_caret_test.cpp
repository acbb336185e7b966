// designer/sprites/tests/edit_caret_test.cpp — opening an edit, typing and moving in code points,
// clicks to caret indices, the caret quad and the region each edit target marks.
#include <gtest/gtest.h>

#include "designer/sprites/dirty.h"
#include "designer/sprites/edit_caret.h"
#include "designer/sprites/tests/glyph_atlas_fixture.h"

namespace morlo::sprites {
namespace {

using Flags = std::set<std::string>;

// The caret is clamped to 0..length, so 99 in Hello becomes 5 and -3 becomes 0; with no caret
// given it goes to the end. begin_edit leaves dirty and need_render alone, so the redraw has to be
// requested separately, as mark_edit_dirty does.
TEST(EditCaretTest, BeginEditClampsTheCaretAndResetsTheBlink) {
  Session s;
  s.caret_visible = false;
  s.caret_blink_t = 3.2;
  s.need_render = false;
  begin_edit(s, "state:1", "Hello", 99);
  EXPECT_TRUE(s.editing_text);
  EXPECT_EQ(s.edit_caret, 5);
  EXPECT_TRUE(s.caret_visible);
  EXPECT_EQ(s.caret_blink_t, 0.0);
  EXPECT_TRUE(s.dirty.empty());
  EXPECT_FALSE(s.need_render);
  begin_edit(s, "state:1", "Hello", -3);
  EXPECT_EQ(s.edit_caret, 0);
  begin_edit(s, "cond:A", "h\u00E9llo");
  EXPECT_EQ(s.edit_caret, 5);  // code points, not bytes
  // With no text given the previous buffer is emptied, not kept.
  begin_edit(s, "cond:A");
  EXPECT_EQ(s.edit_buffer, "");
  EXPECT_EQ(s.edit_caret, 0);
}

// From three characters with the caret at 2, inserting xy moves it to 4. Three backward deletions
// then take y, x and the two-byte accented letter, leaving ac with the caret at 1. Deleting at
// either end returns false and changes nothing.
TEST(EditCaretTest, TypingAndDeletingCountCodePoints) {
  Session s;
  begin_edit(s, "var:v", "a\u00E9c", 2);
  insert_char(s, "xy");
  EXPECT_EQ(s.edit_buffer, "a\u00E9xyc");
  EXPECT_EQ(s.edit_caret, 4);
  s.caret_blink_t = 0.7;
  ASSERT_TRUE(delete_backward(s));
  ASSERT_TRUE(delete_backward(s));
  ASSERT_TRUE(delete_backward(s));
  EXPECT_EQ(s.edit_buffer, "ac");
  EXPECT_EQ(s.edit_caret, 1);
  ASSERT_TRUE(delete_forward(s));
  EXPECT_EQ(s.edit_buffer, "a");
  EXPECT_FALSE(delete_forward(s));
  EXPECT_EQ(s.caret_blink_t, 0.7);  // only begin_edit resets it
  s.edit_caret = 0;
  EXPECT_FALSE(delete_backward(s));
  EXPECT_EQ(s.edit_buffer, "a");
  s.edit_caret = 40;  // set from outside: clamped on the next insertion
  insert_char(s, "b");
  EXPECT_EQ(s.edit_buffer, "ab");
  EXPECT_EQ(s.edit_caret, 2);
}

// The result tells whether the position changed, not whether the full distance was covered: -5
// from 2 stops at 0 and still returns true, while -1 from 0 returns false. For
// move_caret_home_end, true means home and false means end.
TEST(EditCaretTest, MovingReportsWhetherTheCaretMoved) {
  Session s;
  begin_edit(s, "obj:x", "abcd", 2);
  EXPECT_TRUE(move_caret(s, -5));
  EXPECT_EQ(s.edit_caret, 0);
  EXPECT_FALSE(move_caret(s, -1));
  EXPECT_TRUE(move_caret(s, 3));
  EXPECT_EQ(s.edit_caret, 3);
  EXPECT_TRUE(move_caret_home_end(s, false));
  EXPECT_EQ(s.edit_caret, 4);
  EXPECT_FALSE(move_caret_home_end(s, false));
  EXPECT_TRUE(move_caret_home_end(s, true));
  EXPECT_FALSE(move_caret_home_end(s, true));
}

// The bank is declared before glyphs because members are built in that order and the glyph bank's
// constructor takes it. The atlas gives an advance of 8 and a line of 15 pixels.
class CaretGlyphTest : public ::testing::Test {
 protected:
  TextureBank bank;
  GlyphBank glyphs{bank, fixtures::fixed_advance_atlas(8, 12), 12, GLYPH_DEFAULT_COLOR, true};
  SpriteLists sprites;
};

// A click position relative to the start of the text, and the caret index it must give.
struct ClickRow {
  double x;
  long long index;
};

class CaretClickTest : public CaretGlyphTest, public ::testing::WithParamInterface<ClickRow> {};

TEST_P(CaretClickTest, ClickOnAdvanceEightText) {
  EXPECT_EQ(caret_index_at_x(glyphs, "ab", 0, GetParam().x), GetParam().index);
  // The same text centred in 0..100 starts at 42.
  EXPECT_EQ(caret_index_in_box(glyphs, "ab", 0, 100, 42 + GetParam().x), GetParam().index);
}

// The index changes at the middle of a character. With an advance of 8 the middles are 4 and 12,
// and a click exactly on one goes to the later index. Clicks left of the text give 0, clicks past
// it give the length, 2.
INSTANTIATE_TEST_SUITE_P(Rows, CaretClickTest,
                         ::testing::Values(ClickRow{-10, 0}, ClickRow{3, 0}, ClickRow{4, 1}, ClickRow{11.9, 1},
                                         ClickRow{12, 2}, ClickRow{20, 2}));

TEST_F(CaretGlyphTest, EmptyTextClicksToZero) { EXPECT_EQ(caret_index_at_x(glyphs, "", 0, 50), 0); }

// The caret stands at 10 + 1 * 8 = 18 for index 1, and index 9 is clamped to 3. The call with
// visibility off adds no quad, which is why two remain. A ui:modal: tag moves the caret to the
// modal text layer.
TEST_F(CaretGlyphTest, CaretQuadSitsAfterThePrefixAndPicksItsLayerByTag) {
  draw_caret_at(sprites, bank, glyphs, "abc", 10, 20, 1, "ui:bot:g:caret:0", true);
  draw_caret_at(sprites, bank, glyphs, "abc", 10, 20, 9, "ui:modal:caret", true);
  draw_caret_at(sprites, bank, glyphs, "abc", 10, 20, 1, "ui:x", false);
  ASSERT_EQ(sprites.size(), 2u);
  EXPECT_EQ(sprites.tex_key[0], "solid:caret");
  EXPECT_EQ(sprites.x0[0], 18);
  EXPECT_EQ(sprites.x1[0], 20);
  EXPECT_EQ(sprites.y0[0], 20);
  EXPECT_EQ(sprites.y1[0], 20 + 12.75);  // 0.85 of a 15-pixel line
  EXPECT_EQ(sprites.layer[0], LAYER_UI);
  EXPECT_EQ(sprites.x0[1], 10 + 24);  // past the end: after the last character
  EXPECT_EQ(sprites.layer[1], LAYER_MODAL_TEXT);
  const Texture& t = bank.get("solid:caret");
  EXPECT_EQ(t.w, 2);
  EXPECT_EQ(t.h, 8);
  EXPECT_EQ((*t.rgba)[0], 255);
}

// Two characters are 16 wide, so they start at (100 - 16) / 2 = 42 and the caret after both is at
// 58. Vertically the line of 15 in a box of 35 starts at 10.
TEST_F(CaretGlyphTest, CaretInABoxFollowsTheCentredText) {
  draw_caret_in_box(sprites, bank, glyphs, "ab", 0, 0, 100, 35, 2, "ui:c", true);
  ASSERT_EQ(sprites.size(), 1u);
  EXPECT_EQ(sprites.x0[0], 42 + 16);
  EXPECT_EQ(sprites.y0[0], 10);
}

// Here 0.85 of the 7-pixel line would be 5.95, so the minimum of 12 decides the height.
TEST(CaretHeightTest, ASmallLineStillGetsATwelvePixelCaret) {
  TextureBank bank;
  GlyphBank tiny(bank, fixtures::fixed_advance_atlas(4, 6, 4, 1), 6, GLYPH_DEFAULT_COLOR, true);
  ASSERT_EQ(tiny.line_height, 7);
  SpriteLists sprites;
  draw_caret_at(sprites, bank, tiny, "", 0, 0, 0, "t", true);
  EXPECT_EQ(sprites.y1[0], 12);
}

struct TargetRow {
  const char* name;
  const char* target;
  Flags flags;
};

class MarkEditDirtyTest : public ::testing::TestWithParam<TargetRow> {};

// need_render is cleared first so that the final check can pass only if mark_edit_dirty sets it.
TEST_P(MarkEditDirtyTest, TargetMarksTheRegionThatDrawsIt) {
  Session s;
  s.need_render = false;
  s.edit_target = GetParam().target;
  mark_edit_dirty(s);
  EXPECT_EQ(s.dirty, GetParam().flags);
  EXPECT_TRUE(s.need_render);
}

// The text before the first colon picks the region. Object text marks both the object and the
// selected panel, whether edited as scene_text: or sel:text:, while another sel: field marks the
// panel alone. An empty target falls to create.
INSTANTIATE_TEST_SUITE_P(
    Rows, MarkEditDirtyTest,
    ::testing::Values(TargetRow{"param", "param:text_size", {"create_param:text_size"}},
                    TargetRow{"scene_text", "scene_text:textbox\x1fT", {"scene_obj:textbox\x1fT", "selected"}},
                    TargetRow{"sel_text_also_redraws_the_object", "sel:text:textbox\x1fT",
                              {"selected", "scene_obj:textbox\x1fT"}},
                    TargetRow{"sel_field", "sel:x:Box", {"selected"}}, TargetRow{"game", "game:2", {"states"}},
                    TargetRow{"state", "state:3", {"states"}}, TargetRow{"cond", "cond:A", {"states"}},
                    TargetRow{"var", "var:V", {"states"}}, TargetRow{"obj", "obj:k", {"states"}},
                    TargetRow{"hb", "hb:k", {"states"}}, TargetRow{"modal", "modal:x0", {"modal"}},
                    TargetRow{"settings_field_is_a_dialog_field", "settings_field:2", {"modal"}},
                    TargetRow{"settings_texture_is_a_dialog_field", "settings_bg_texture", {"modal"}},
                    TargetRow{"num_bank", "num_bank:4", {"create"}}, TargetRow{"empty", "", {"create"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morlo::sprites

// designer/scene/tests/session_test.cpp — the session's defaults and edit targets, and the empty form
// of a bake atlas.
#include <gtest/gtest.h>

#include <algorithm>

#include "designer/scene/bake_atlas.h"
#include "designer/scene/session.h"

namespace morlo::scene {
namespace {

TEST(SessionTest, StartsInEditModeWithNoOpenEditAndAVisibleCaret) {
  const Session s;
  EXPECT_TRUE(s.edit_mode);
  EXPECT_FALSE(s.editing_text);
  EXPECT_TRUE(s.caret_visible);
  EXPECT_EQ(s.edit_caret, 0);
  EXPECT_TRUE(s.multi_objects.empty());
  EXPECT_FALSE(s.rotate_active);
}

TEST(SessionTest, EitherTextboxPrefixNamesTheReferenceAfterIt) {
  // Only the prefix is cut off, so the unit separator and the text around it stay in the
  // reference. The \x1f escape ends before "Title" because T is not a hex digit.
  EXPECT_EQ(textbox_edit_reference("scene_text:textbox\x1fTitle"), "textbox\x1fTitle");
  EXPECT_EQ(textbox_edit_reference("sel:text:Title"), "Title");
  // A bare prefix with nothing after it still names a textbox. An empty reference therefore
  // doesn't tell the two cases apart, since "create_tb_text", which has no such prefix, gives one
  // too.
  EXPECT_TRUE(edit_target_names_textbox("sel:text:"));
  EXPECT_FALSE(edit_target_names_textbox("sel:name:Title"));
  EXPECT_EQ(textbox_edit_reference("create_tb_text"), "");
}

TEST(BakeAtlasTest, DefaultAtlasIsEmptyTransparentAndMarkedChanged) {
  const BakeAtlas atlas("atlas:test");
  EXPECT_EQ(atlas.key, "atlas:test");
  EXPECT_EQ(atlas.width, 2048);
  EXPECT_EQ(atlas.height, 2048);
  EXPECT_EQ(atlas.pad, 1);
  // Four bytes per pixel make 16,777,216 bytes for the default square.
  ASSERT_EQ(atlas.rgba.size(), 2048u * 2048u * 4u);
  EXPECT_TRUE(std::all_of(atlas.rgba.begin(), atlas.rgba.end(), [](auto b) { return b == 0; }));
  EXPECT_TRUE(atlas.shelves.empty());
  EXPECT_TRUE(atlas.entries.empty());
  EXPECT_EQ(atlas.next_shelf_y, 0);
  EXPECT_TRUE(atlas.changed);
  EXPECT_FALSE(atlas.snapshot);
  EXPECT_FALSE(atlas.uploaded);
}

TEST(BakeAtlasTest, SizeIsTakenAsGivenAndANegativeOneIsEmpty) {
  const BakeAtlas atlas("a", 3, 5, 2);
  // 3 x 5 pixels at 4 bytes each give exactly 60, with no rounding up to a larger size.
  EXPECT_EQ(atlas.rgba.size(), 60u);
  EXPECT_EQ(atlas.pad, 2);
  // The width of -4 is held at 0, so the pixel buffer has no bytes whatever the height of 10 says.
  const BakeAtlas bad("b", -4, 10);
  EXPECT_EQ(bad.width, 0);
  EXPECT_TRUE(bad.rgba.empty());
}

}  // namespace
}  // namespace morlo::scene

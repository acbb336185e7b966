// designer/sprites/tests/dirty_hitboxes_test.cpp — dropping covered fine flags, and the hit list's
// half-open boxes, stacking order and kind vocabulary.
#include <gtest/gtest.h>

#include <set>

#include "designer/sprites/dirty.h"
#include "designer/sprites/hitboxes.h"

namespace morlo::sprites {
namespace {

using Flags = std::set<std::string>;

// One call of expand: the flags given and the flags that must come back. The name becomes the
// test's suffix.
struct ExpandRow {
  const char* name;
  Flags in;
  Flags out;
};

class ExpandTest : public ::testing::TestWithParam<ExpandRow> {};

// The input is copied before the call so that the last check can show expand left its argument as
// it was and returned a separate set.
TEST_P(ExpandTest, DropsOnlyFineFlagsThatACoarseFlagCovers) {
  const Flags before = GetParam().in;
  EXPECT_EQ(expand(GetParam().in), GetParam().out);
  EXPECT_EQ(GetParam().in, before);
}

// A coarse flag drops the fine ones of its own family: scene drops scene_obj:, scene_sel and
// scene_ghost, create drops create_param: and create_tool, states drops states_row:. So {scene,
// scene_obj:A, scene_sel, selected} becomes {scene, selected}. Without its coarse flag a fine one
// stays, and another family's coarse flag does not touch it.
INSTANTIATE_TEST_SUITE_P(
    Rows, ExpandTest,
    ::testing::Values(
        ExpandRow{"scene_covers_its_items", {"scene", "scene_obj:A", "scene_sel", "selected"}, {"scene", "selected"}},
        ExpandRow{"scene_covers_the_ghost", {"scene", "scene_ghost", "header"}, {"scene", "header"}},
        ExpandRow{"fine_create_without_create", {"create_param:text_size", "create_tool"},
                  {"create_param:text_size", "create_tool"}},
        ExpandRow{"create_covers_its_items", {"create", "create_param:text_size", "create_tool"}, {"create"}},
        ExpandRow{"states_covers_rows", {"states", "states_row:3", "modal"}, {"states", "modal"}},
        ExpandRow{"rows_alone_stay", {"states_row:3", "hits"}, {"states_row:3", "hits"}},
        ExpandRow{"coarse_flags_do_not_cross", {"scene", "create_tool", "states_row:1"},
                  {"scene", "create_tool", "states_row:1"}},
        ExpandRow{"empty", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DirtyFlagTest, FineFlagsCarryTheirItem) {
  EXPECT_EQ(param("tri_fill"), "create_param:tri_fill");
  // The hex escape ends at T because T is no hex digit; a name starting with a digit or A to F
  // would be swallowed into the escape and needs a split literal.
  EXPECT_EQ(obj("textbox\x1fTitle"), "scene_obj:textbox\x1fTitle");
  EXPECT_EQ(row(7), "states_row:7");
}

TEST(HitListTest, BoxesAreHalfOpenSoTouchingBoxesNeverShareAPoint) {
  HitList hits;
  hits.add(0, 0, 10, 10, hit_kind::LIST_ROW, "state:0");
  hits.add(10, 0, 20, 10, hit_kind::LIST_ROW, "state:1");
  // Asserted rather than expected, since the next line dereferences the result.
  ASSERT_NE(hits.hit(10, 5), nullptr);
  EXPECT_EQ(hits.hit(10, 5)->id, "state:1");  // x1 of the first box is outside it
  EXPECT_EQ(hits.hit(0, 0)->id, "state:0");
  EXPECT_EQ(hits.hit(20, 5), nullptr);
  EXPECT_EQ(hits.hit(5, 10), nullptr);
  EXPECT_EQ(hits.hit(-0.001, 5), nullptr);
}

// Both boxes cover the same square, so the winner depends on insertion order alone. Removing the
// upper kind uncovers the box below it, which shows that lookups read the current list.
TEST(HitListTest, TheLaterBoxWinsUntilItsKindIsRemoved) {
  HitList hits;
  hits.add(0, 0, 100, 100, hit_kind::MODAL_CANCEL, "backdrop");
  hits.add(0, 0, 100, 100, hit_kind::SECTION_ADD, "3", "+");
  EXPECT_EQ(hits.hit(50, 50)->kind, "section_add");
  EXPECT_EQ(hits.hit(50, 50)->data, "+");
  hits.remove_kinds({hit_kind::SECTION_ADD});
  EXPECT_EQ(hits.hit(50, 50)->kind, "modal_cancel");
  hits.clear();
  EXPECT_EQ(hits.hit(50, 50), nullptr);
}

// Boxes 0 to 5 carry the kinds a b a c b d, so dropping a and d must leave 1, 3 and 4 in that
// order. An empty list or an unknown kind removes nothing.
TEST(HitListTest, RemoveKindsKeepsTheOrderOfTheRest) {
  HitList hits;
  const char* kinds[] = {"a", "b", "a", "c", "b", "d"};
  for (int i = 0; i < 6; ++i) hits.add(i, 0, i + 1, 1, kinds[i], std::to_string(i));
  hits.remove_kinds({});
  hits.remove_kinds({"zz"});
  EXPECT_EQ(hits.boxes.size(), 6u);
  hits.remove_kinds({"a", "d"});
  std::vector<std::string> ids;
  for (const HitBox& b : hits.boxes) ids.push_back(b.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"1", "3", "4"}));
}

// Removing the strip's kinds and adding them again puts the new row at the end of the list, hence
// above a backdrop added earlier. The final count of one also proves that the old row was removed
// and not doubled.
TEST(HitListTest, ARedrawnBottomStripLiesAboveTheModalBackdrop) {
  HitList hits;
  hits.add(0, 0, 3840, 2160, hit_kind::MODAL_CANCEL, "backdrop");
  hits.add(0, 1500, 100, 1530, hit_kind::LIST_ROW, "state:0");
  hits.remove_kinds(BOTTOM_STRIP_KINDS);
  hits.add(0, 1500, 100, 1530, hit_kind::LIST_ROW, "state:0");
  EXPECT_EQ(hits.hit(10, 1510)->kind, "list_row");
  hits.remove_kinds(MODAL_KINDS);
  EXPECT_EQ(hits.boxes.size(), 1u);
}

// The lists must not overlap, because remove_kinds on one region would then take out the other
// region's boxes. The sets count distinct names, so a new kind in either list means a new number
// here.
TEST(HitKindTest, StripAndModalKindListsAreDistinctAndDisjoint) {
  const std::set<std::string_view> strip(BOTTOM_STRIP_KINDS.begin(), BOTTOM_STRIP_KINDS.end());
  const std::set<std::string_view> modal(MODAL_KINDS.begin(), MODAL_KINDS.end());
  EXPECT_EQ(strip.size(), 25u);
  EXPECT_EQ(modal.size(), 50u);
  for (std::string_view k : strip) EXPECT_FALSE(modal.contains(k)) << k;
  EXPECT_TRUE(strip.contains("hitbox_action_cancel"));
  EXPECT_TRUE(strip.contains("state_change"));
  EXPECT_FALSE(strip.contains("hitbox_actions_list"));  // the host's, not the strip's
  EXPECT_TRUE(modal.contains("modal_rgb_ch"));
  EXPECT_TRUE(modal.contains("rgb_picker_close"));
  EXPECT_TRUE(modal.contains("settings_bg_texture_clear"));
}

}  // namespace
}  // namespace morlo::sprites

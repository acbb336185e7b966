// designer/actions/tests/list_drag_test.cpp — reorder drags of the bottom lists: the gap under the
// pointer, arming from each kind of row, the moves themselves and the reveal of new rows.
#include "designer/actions/list_drag.h"

#include <gtest/gtest.h>

#include "designer/actions/tests/fixture.h"
#include "designer/model/object_ops.h"
#include "designer/sprites/bottom_layout.h"
#include "designer/sprites/dirty.h"

namespace morlo::actions {
namespace {

using scene::ListRowEntry;
using testing::Project;

// A row without an x range takes the pointer by height alone, as in a single-column list.
ListRowEntry row(int index, double y0, double y1) { return {.index = index, .y0 = y0, .y1 = y1, .x0 = std::nullopt, .x1 = std::nullopt}; }
// Grid cells carry an x range too, since several share the same height and only x tells them
// apart.
ListRowEntry cell(int index, double y0, double y1, double x0, double x1) {
  return {.index = index, .y0 = y0, .y1 = y1, .x0 = x0, .x1 = x1};
}

// A list scrolled to item 3: rows 3, 4 and 5 with 2 px of spacing between them.
const std::vector<ListRowEntry> ROWS = {row(3, 100, 124), row(4, 126, 150), row(5, 152, 176)};
// A two-column grid: items 0 and 1 on the first row, 2 and 3 on the second.
const std::vector<ListRowEntry> GRID = {cell(0, 100, 124, 10, 110), cell(1, 100, 124, 130, 230),
                                        cell(2, 126, 150, 10, 110), cell(3, 126, 150, 130, 230)};

// One pointer position over a recorded layout. The own field is the index the drag started from,
// and gap n means insert before item n, so the gap after the last item is its index plus one. The
// layouts are held by pointer and have to outlive the cases, which is why they are globals.
struct GapCase {
  const char* name;
  const std::vector<ListRowEntry>* entries;
  double mx, my;
  int own, gap;
};

class ListDragGapTest : public ::testing::TestWithParam<GapCase> {};

// The half of the row under the pointer decides. Row 4 runs from 126 to 150 with its middle at
// 138, so y 130 gives gap 4 and y 140 gives gap 5. In the spacing at 125 the answer is the drag's
// own index, which means no move.
TEST_P(ListDragGapTest, PointerGivesTheInsertBeforeGap) {
  const GapCase& c = GetParam();
  EXPECT_EQ(list_drag_gap(*c.entries, c.mx, c.my, c.own), c.gap);
}

// Nothing has been drawn yet in this case, so the drag's own index has to come back.
const std::vector<ListRowEntry> NONE;

// ROWS starts at item 3, so a pointer above it gives 3 and not 0: gaps count in the whole list,
// not in the visible part. In the grid, x 150 is in item 1, whose halves give 1 and 2. A pointer
// in no cell goes by the row's first cell: x 120 at y 145 gives 3, after item 2, and x 300 at y
// 101 gives 0. Left of the row, x 2 gives 2 even in the lower half.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListDragGapTest,
    ::testing::Values(GapCase{"nothing_recorded_keeps_own", &NONE, 50, 110, 2, 2},
                      GapCase{"above_first_row_is_its_absolute_index", &ROWS, 50, 10, 4, 3},
                      GapCase{"top_half_of_a_row", &ROWS, 50, 130, 3, 4},
                      GapCase{"bottom_half_of_a_row", &ROWS, 50, 140, 3, 5},
                      GapCase{"between_rows_returns_to_own", &ROWS, 50, 125, 3, 3},
                      GapCase{"at_the_bottom_edge_of_the_last_row", &ROWS, 50, 176, 3, 6},
                      GapCase{"below_the_last_row", &ROWS, 50, 400, 3, 6},
                      GapCase{"right_cell_top_half", &GRID, 150, 104, 0, 1},
                      GapCase{"right_cell_bottom_half", &GRID, 150, 120, 0, 2},
                      GapCase{"left_of_a_grid_row", &GRID, 2, 140, 0, 2},
                      GapCase{"between_grid_columns_bottom_half", &GRID, 120, 145, 0, 3},
                      GapCase{"right_of_the_grid_top_half", &GRID, 300, 101, 3, 0},
                      GapCase{"between_grid_rows_returns_to_own", &GRID, 50, 125, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ListDragUpdateTest, SixPixelsOnOneAxisMakeTheDragLive) {
  Project p;
  // The press is on item 4 at (50, 130), and distances are measured from there.
  begin_list_drag(p.session, sprites::COL_STATES, "state", 4, 50, 130);
  p.session.list_row_layout[sprites::COL_STATES] = ROWS;
  // 5.9 px on both axes is about 8.3 px along the diagonal, yet the drag stays pending, because
  // the threshold applies to each axis separately.
  EXPECT_FALSE(update_list_drag(p.session, 55.9, 135.9));
  EXPECT_TRUE(p.session.list_drag_pending);
  // Clears the marks left so far, so the check below sees only what the next update adds.
  p.session.dirty.clear();
  // 29 px up passes the threshold, and y 101 is in the top half of row 3, which runs from 100 to
  // 124.
  EXPECT_TRUE(update_list_drag(p.session, 50, 101));  // live, and the gap moved to 3
  EXPECT_TRUE(p.session.list_drag_active);
  EXPECT_EQ(p.session.list_drag_hover, 3);
  EXPECT_TRUE(p.session.dirty.contains(std::string(sprites::STATES)));
  p.session.dirty.clear();
  // The gap is still 3, so no sprite has to be redrawn; the true result alone asks for the
  // present.
  EXPECT_TRUE(update_list_drag(p.session, 52, 102));  // same gap: a present only
  EXPECT_TRUE(p.session.dirty.empty());
}

// Five states; a drag of `from` released on gap `to`.
struct MoveCase {
  const char* name;
  int from, to;
  bool moved;
  std::vector<std::string> order;
};

class StateMoveTest : public ::testing::TestWithParam<MoveCase> {};

// The gap counts positions before the item is taken out. Moving C from 2 to gap 5 therefore puts
// it at index 4, since D and E shift down by one. Gaps 2 and 3 both touch C itself, so neither
// changes the order.
TEST_P(StateMoveTest, InsertBeforeRule) {
  const MoveCase& c = GetParam();
  Project p;
  p.empty_forest();
  for (const char* n : {"A", "B", "C", "D", "E"}) model::append_child(p.model.states, n);
  begin_list_drag(p.session, sprites::COL_STATES, "state", c.from, 0, 0);
  // Makes the drag live by hand, so the case can name its gap without a recorded layout or pointer
  // travel.
  p.session.list_drag_pending = false;
  p.session.list_drag_active = true;
  p.session.list_drag_hover = c.to;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(end_list_drag(p.model, p.settings, p.session), c.moved);
  const std::string out = ::testing::internal::GetCapturedStdout();
  // A real move prints a line; a drop that changes nothing must stay silent.
  EXPECT_EQ(out.empty(), !c.moved) << out;
  std::vector<std::string> names;
  for (const auto& s : p.model.states) names.push_back(s->name);
  EXPECT_EQ(names, c.order);
  // The drag ends whether or not anything moved, otherwise the next pointer move would continue
  // it.
  EXPECT_FALSE(p.session.list_drag_active);
}

INSTANTIATE_TEST_SUITE_P(Cases, StateMoveTest,
                         ::testing::Values(MoveCase{"onto_own_gap", 2, 2, false, {"A", "B", "C", "D", "E"}},
                                           MoveCase{"onto_next_gap", 2, 3, false, {"A", "B", "C", "D", "E"}},
                                           MoveCase{"to_the_end", 2, 5, true, {"A", "B", "D", "E", "C"}},
                                           MoveCase{"to_the_front", 2, 0, true, {"C", "A", "B", "D", "E"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ListDragEndTest, ReleaseWithoutMovingChangesNothing) {
  Project p;
  p.settings.rgb_palette = {{0, 0, 0}, {1, 1, 1}};
  begin_list_drag(p.session, sprites::COL_RGBS, "rgb", 0, 0, 0);
  // Gap 2 would move the first swatch to the end if the drag were live. It is still pending, so
  // the release counts as a plain click and the palette stays as it was.
  p.session.list_drag_hover = 2;
  EXPECT_FALSE(end_list_drag(p.model, p.settings, p.session));
  EXPECT_EQ(p.settings.rgb_palette[0][0], 0);
  EXPECT_FALSE(p.session.list_drag_pending);
}

// The selected field is the index after the move. From 1 to gap 3 it is 2, as taking the swatch
// out shifts the gap down by one; from 3 to gap 0 it is 0.
struct SwatchCase {
  int from, to;
  std::vector<double> order;  // the red channel names the swatch
  int selected;
};

class SwatchMoveTest : public ::testing::TestWithParam<SwatchCase> {};

TEST_P(SwatchMoveTest, MovedSwatchIsSelectedAtItsNewPlace) {
  const SwatchCase& c = GetParam();
  Project p;
  p.settings.rgb_palette = {{0.1, 0, 0}, {0.2, 0, 0}, {0.3, 0, 0}, {0.4, 0, 0}};
  // Swatches are picked by index, and a move changes what the indices mean. The old picks must
  // give way to the moved swatch alone.
  p.session.multi_rgb = {0, 1};
  begin_list_drag(p.session, sprites::COL_RGBS, "rgb", c.from, 0, 0);
  // The pending flag is left alone here; being active is what makes the release count.
  p.session.list_drag_active = true;
  p.session.list_drag_hover = c.to;
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(end_list_drag(p.model, p.settings, p.session));
  ::testing::internal::GetCapturedStdout();
  std::vector<double> reds;
  for (const auto& s : p.settings.rgb_palette) reds.push_back(s[0]);
  EXPECT_EQ(reds, c.order);
  EXPECT_EQ(p.session.selected_rgb_index, c.selected);
  EXPECT_EQ(p.session.multi_rgb, std::set<int>{c.selected});
}

INSTANTIATE_TEST_SUITE_P(Cases, SwatchMoveTest,
                         ::testing::Values(SwatchCase{1, 3, {0.1, 0.3, 0.2, 0.4}, 2},
                                           SwatchCase{3, 0, {0.4, 0.1, 0.2, 0.3}, 0}));

TEST(ListDragEndTest, ObjectSubsetMoveKeepsHiddenSlotsAndRenumbersLayers) {
  Project p;
  p.condition("Menu", true);
  p.condition("Shop", false);
  p.rect("R1", 100, 100);
  // Its tag names a condition that is off, so the object is not shown and does not count in the
  // drag's indices.
  p.rect("Hidden", 200, 100).condition_tags = {"Shop"};
  model::append_object(p.state(), model::EditorObject{.name = "Label", .kind = "textbox"});
  p.rect("R2", 300, 100);
  // Equal layers make the renumbering visible: afterwards they have to run from 1 to 4 in list
  // order, hidden and other kinds included.
  for (auto& o : p.state().objects) o->layer = 9;
  // Shown rectangles: R1 (0) and R2 (1); R2 goes to the front.
  begin_list_drag(p.session, sprites::COL_RECT, "obj", 1, 0, 0, "rectangle");
  p.session.list_drag_active = true;
  p.session.list_drag_hover = 0;
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(end_list_drag(p.model, p.settings, p.session));
  // The printed numbers are places among the shown rectangles, not slots in the object list. The
  // shown rectangles hold slots 0 and 3; the move swaps what is in those two slots and leaves
  // Hidden and Label in 1 and 2.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[list_drag] obj 1 → 0\n");
  std::vector<std::string> names;
  std::vector<int> layers;
  for (const auto& o : p.state().objects) names.push_back(o->name), layers.push_back(o->layer);
  EXPECT_EQ(names, (std::vector<std::string>{"R2", "Hidden", "Label", "R1"}));
  EXPECT_EQ(layers, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(p.session.dirty.contains(std::string(sprites::SCENE)));
}

// A hit and the drag it should arm. The defaults serve the refused cases, where the test stops
// before reading the column, kind or index.
struct ArmCase {
  const char* name;
  std::string kind, id;
  bool armed;
  int col = -1;
  std::string drag_kind = {};
  int index = -1;
  std::string obj_kinds = {};
};

class ArmTest : public ::testing::TestWithParam<ArmCase> {};

// The project holds two entries in most lists, so an expected index of 1 cannot come from a
// default of 0. A rectangle and a text box share the name Next, which forces the lookup to use the
// kind as well.
TEST_P(ArmTest, ArmsFromTheHitUnderThePress) {
  const ArmCase& c = GetParam();
  Project p;
  p.condition("A", false);
  p.condition("B", true);
  p.state().variables.push_back({.name = "V1"});
  p.state().variables.push_back({.name = "V2"});
  p.rect("Back", 100, 100);
  p.rect("Next", 200, 100).has_hitbox = true;
  model::append_object(p.state(), model::EditorObject{.name = "Next", .kind = "textbox"});
  const sprites::HitBox hit{.x0 = 0, .y0 = 0, .x1 = 10, .y1 = 10, .kind = c.kind, .id = c.id, .data = {}};
  EXPECT_EQ(arm_list_drag_from_hit(p.model, p.settings, p.session, hit, 5, 6), c.armed);
  EXPECT_EQ(p.session.list_drag_pending, c.armed);
  // A refused press leaves no drag to look at, so the rest applies to armed cases only.
  if (!c.armed) return;
  EXPECT_EQ(p.session.list_drag_col, c.col);
  EXPECT_EQ(p.session.list_drag_kind, c.drag_kind);
  EXPECT_EQ(p.session.list_drag_from, c.index);
  // The gap starts on the item's own index, so a release before any move is a drop in place.
  EXPECT_EQ(p.session.list_drag_hover, c.index);
  EXPECT_EQ(p.session.list_drag_obj_kind, c.obj_kinds);
  EXPECT_EQ(p.session.list_drag_start_xy, (model::Point2{5, 6}));
}

// Indices count within the list the row belongs to. Next is 1 among the rectangles, but 0 among
// the text boxes and 0 among the hitboxes, where Back does not appear. Refused are an id that is
// no number, a name that matches nothing, an id without a colon, a game row and a hit that is not
// a row at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArmTest,
    ::testing::Values(ArmCase{"swatch", "rgb_swatch", "2", true, sprites::COL_RGBS, "rgb", 2},
                      ArmCase{"swatch_without_a_number", "rgb_swatch", "x", false},
                      ArmCase{"state_row", "list_row", "state:3", true, sprites::COL_STATES, "state", 3},
                      ArmCase{"condition_row", "list_row", "cond:B", true, sprites::COL_CONDITIONS, "cond", 1},
                      ArmCase{"unknown_condition", "list_row", "cond:Z", false},
                      ArmCase{"variable_row", "list_row", "var:V2", true, sprites::COL_VARIABLES, "var", 1},
                      ArmCase{"rectangle_row", "list_row", "obj:rectangle/Next", true, sprites::COL_RECT, "obj", 1,
                              "rectangle"},
                      ArmCase{"textbox_row_of_a_shared_name", "list_row", "obj:textbox/Next", true,
                              sprites::COL_TEXT, "obj", 0, "textbox"},
                      ArmCase{"hitbox_row", "list_row", "hb:rectangle/Next", true, sprites::COL_HITBOXES, "hb", 0},
                      ArmCase{"missing_object", "list_row", "obj:rectangle/Gone", false},
                      ArmCase{"game_row", "list_row", "game:0", false},
                      ArmCase{"id_without_colon", "list_row", "state", false},
                      ArmCase{"other_hit", "section_add", "1", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RevealTest, RectangleStartsItsRenameAndTextboxOrTextureOnlyScrolls) {
  Project p;
  // Thirty rectangles come first, so the new one lies below the visible part and the list has to
  // scroll to show it.
  for (int i = 0; i < 30; ++i) p.rect("Rect " + std::to_string(i), 10, 10);
  model::EditorObject& rect = p.rect("Rect 30", 10, 10);
  reveal_new_object_in_bottom(p.model, p.session, rect);
  EXPECT_TRUE(p.session.editing_text);
  EXPECT_EQ(p.session.edit_target, "obj:rectangle/Rect 30");
  EXPECT_EQ(p.session.edit_buffer, "Rect 30");
  EXPECT_GT(p.session.section_scroll[sprites::COL_RECT], 0);

  for (const char* kind : {"textbox", "texture"}) {
    // A fresh project for each kind, so the rename opened above cannot affect the check.
    Project q;
    model::EditorObject& o = model::append_object(q.state(), model::EditorObject{.name = "T", .kind = kind});
    // A second object is appended while o is still in use, so the reference has to stay valid as
    // the list grows.
    if (std::string(kind) == "texture") model::append_object(q.state(), model::EditorObject{.name = "L", .kind = "textbox"});
    reveal_new_object_in_bottom(q.model, q.session, o);
    EXPECT_FALSE(q.session.editing_text) << kind;
  }
}

}  // namespace
}  // namespace morlo::actions

// designer/chrome/tests/chrome_caret_test.cpp — the caret line, the live text of an edit, rename
// anchoring and the list drag line.
#include <gtest/gtest.h>

#include "designer/chrome/chrome_caret.h"
#include "designer/chrome/tests/chrome_fixture.h"

namespace morlo::chrome {
namespace {

using detail::editing;

// Checks how an open text edit is tied to the row it belongs to, where its caret is anchored, and
// how the drag marker and caret line are drawn. The edits run on a controller whose clock is a
// lambda, so blinking depends on a chosen number and not on real time. A session is opened with
// begin, the function under test is called with an item's kind, name and index, and then the
// session or the draw lists are inspected. The two tables cover the matching rules and the drag
// directions.
struct EditingCase {
  const char* name;
  const char* session_kind;  // null: no edit open
  const char* session_item;
  int session_index;
  const char* kind;
  const char* item;
  int index;
  bool found;
};

class EditingTest : public ::testing::TestWithParam<EditingCase> {};

TEST_P(EditingTest, LiveTextOnlyForItsItem) {
  const EditingCase& c = GetParam();
  scene::TextEditController edit([] { return 0.0; });
  // Without a session kind the controller exists but holds no session, which must give no text
  // just like a mismatch.
  if (c.session_kind) {
    edit.begin(c.session_kind, "typed", {.state_index = c.session_index, .item_name = c.session_item});
  }
  const auto text = editing(&edit, c.kind, c.item, c.index);
  EXPECT_EQ(text.has_value(), c.found);
  if (text) {
    EXPECT_EQ(*text, "typed");
  }
}

// "current" matches a state whatever its name, while "child:2" matches by row index only: index 2
// is found, 3 and -1 are not. Conditions and variables match by name within their own kind. The
// last case has equal kind and name and still finds nothing, because that kind is not one the
// lookup accepts.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditingTest,
    ::testing::Values(EditingCase{"no_edit_state", nullptr, "", 0, "state", "Main", 0, false},
                      EditingCase{"no_edit_condition", nullptr, "", 0, "condition", "A", -1, false},
                      EditingCase{"state_current", "state", "current", 0, "state", "Other", -1, true},
                      EditingCase{"state_by_name", "state", "Main", 0, "state", "Main", -1, true},
                      EditingCase{"state_child_index", "state", "child:2", 2, "state", "Other", 2, true},
                      EditingCase{"state_child_other_row", "state", "child:2", 2, "state", "Other", 3, false},
                      EditingCase{"state_no_index", "state", "child:2", 2, "state", "Other", -1, false},
                      EditingCase{"condition_same", "condition", "A", 0, "condition", "A", -1, true},
                      EditingCase{"condition_other_row", "condition", "A", 0, "condition", "B", -1, false},
                      EditingCase{"variable", "variable", "V", 0, "variable", "V", -1, true},
                      EditingCase{"textbox_text", "textbox_text", "T", 0, "textbox_text", "T", -1, true},
                      EditingCase{"object_name", "object_name", "R", 0, "object_name", "R", -1, true},
                      EditingCase{"kind_differs", "condition", "A", 0, "variable", "A", -1, false},
                      EditingCase{"unknown_kind", "rgb_channel", "A", 0, "rgb_channel", "A", -1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RenameAnchorTest, MovesOnlyTheEditOfThatItemAndClearsCentreAnchors) {
  scene::TextEditController edit([] { return 0.0; });
  detail::sync_list_rename_caret(&edit, "condition", "A", 1, 2, 15, false);  // no edit: nothing to move
  // Opens the edit with a centre anchor, so the later checks can tell that anchoring to a row
  // replaces it.
  edit.begin("condition", "A", {.item_name = "A", .x = 7, .y = 8, .anchor = "center", .anchor_center_x = 7,
                                .anchor_center_y = 8});
  // Set to false so that the final check proves the matching call turns it back on.
  edit.session->y_down = false;
  // A row with another name must leave the edit where it was; otherwise the last row drawn would
  // take the caret.
  detail::sync_list_rename_caret(&edit, "condition", "B", 500, 600, 15, false);
  EXPECT_EQ(edit.session->x, 7);
  detail::sync_list_rename_caret(&edit, "condition", "A", 100, 200, 14, true);
  const scene::TextEditSession& s = *edit.session;
  EXPECT_EQ(s.x, 100);
  EXPECT_EQ(s.y, 200);
  EXPECT_EQ(s.font_size, 14);
  EXPECT_TRUE(s.bold);
  EXPECT_EQ(s.anchor, "top_left");
  EXPECT_FALSE(s.anchor_center_x.has_value());
  EXPECT_FALSE(s.anchor_center_y.has_value());
  EXPECT_TRUE(s.y_down);
}

TEST(RenameAnchorTest, CurrentStateRenameStaysAtTheBreadcrumb) {
  scene::TextEditController edit([] { return 0.0; });
  edit.begin("state", "Main", {.item_name = "current"});
  detail::sync_list_rename_caret(&edit, "state", "current", 40, 50, 15, true);
  // Plays the list's rows after the breadcrumb, as in a real draw. None of them may claim a rename
  // of the current state, or the caret would end up on the last row at y 402.
  for (int row = 0; row < 3; ++row) detail::sync_list_rename_caret(&edit, "state", "child:" + std::to_string(row), 300, 400 + row, 15, false, row);
  EXPECT_EQ(edit.session->x, 40);
  EXPECT_EQ(edit.session->y, 50);

  edit.begin("state", "Kid", {.state_index = 1, .item_name = "child:1"});
  // The name "Other" does not match the session's item, so the move to y 401 shows that row index
  // 1 alone ties them together.
  detail::sync_list_rename_caret(&edit, "state", "Other", 300, 401, 15, false, 1);
  EXPECT_EQ(edit.session->y, 401);
}

// One drag from row `from` to row `hover`, with the row expected to carry the line and the row
// expected to be tinted.
struct DragCase {
  const char* name;
  bool present;
  const char* kind;
  int from, hover;
  int line_row;       // -1: no line
  bool line_at_top;
  int tinted_row;     // -1: no tint
};

class DragLineTest : public ::testing::TestWithParam<DragCase> {};

TEST_P(DragLineTest, LineOnTheHoveredRowTintOnTheSource) {
  const DragCase& c = GetParam();
  ChromeState state;
  if (c.present) state.list_drag_visual = ListDragVisual{c.kind, c.from, c.hover};
  ChromeDrawLists lists;
  std::vector<Rect> rows;
  // Every row gets the call, as in a list draw, so the counts below also show that the other rows
  // add nothing.
  for (int i = 0; i < 6; ++i) {
    rows.push_back(Rect{10, 100 + 28 * i, 200, 28});
    detail::draw_list_drag_insert_line(lists, state, "object", i, rows.back());
  }
  if (c.line_row < 0) {
    EXPECT_TRUE(lists.lines.empty());
  } else {
    ASSERT_EQ(lists.lines.size(), 1u);
    const auto& l = lists.lines[0];
    const Rect& r = rows[c.line_row];
    // Dragging up marks the top edge of the hovered row and dragging down its bottom edge. From 4
    // to 1 the line is at y 128; from 1 to 4 it is at y 240, the end of the row that starts at
    // 212.
    EXPECT_EQ(l.p0->y, c.line_at_top ? r.y : r.y1());
    EXPECT_EQ(l.p0->x, r.x + 2);
    EXPECT_EQ(l.p1->x, r.x1() - 2);
    EXPECT_EQ(l.width, 3.0);
    EXPECT_TRUE(testing::same_color(*l.color, model::COL_ACCENT));
  }
  if (c.tinted_row < 0) {
    EXPECT_TRUE(lists.rectangles.empty());
  } else {
    ASSERT_EQ(lists.rectangles.size(), 1u);
    EXPECT_NE(testing::fill_of(lists, rows[c.tinted_row]), nullptr);
    EXPECT_TRUE(testing::same_color(*lists.rectangles[0].color, {0.25, 0.3, 0.38}));
  }
}

// A drag that has not left its row, or that belongs to another list, must draw neither the line
// nor the tint.
INSTANTIATE_TEST_SUITE_P(Cases, DragLineTest,
                         ::testing::Values(DragCase{"up_4_to_1", true, "object", 4, 1, 1, true, 4},
                                           DragCase{"down_1_to_4", true, "object", 1, 4, 4, false, 1},
                                           DragCase{"not_moved", true, "object", 2, 2, -1, false, -1},
                                           DragCase{"other_list", true, "state", 4, 1, -1, false, -1},
                                           DragCase{"no_drag", false, "object", 0, 0, -1, false, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CaretLineTest, WhiteLineInTheOnPhaseNothingInTheOff) {
  double now = 0;
  // The clock reads `now` by reference, so assigning to it later moves the blink phase without
  // reopening the edit.
  scene::TextEditController edit([&] { return now; });
  ChromeDrawLists lists;
  detail::append_edit_focus(lists, &edit);
  EXPECT_TRUE(lists.lines.empty());
  edit.begin("condition", "Cond", {.item_name = "Cond", .x = 100, .y = 50});
  now = 0.2;  // 0.38 blink steps: on
  detail::append_edit_focus(lists, &edit);
  ASSERT_EQ(lists.lines.size(), 1u);
  const auto& l = lists.lines[0];
  EXPECT_EQ(*l.color, (engine::Color{1, 1, 1, 1}));
  // Equal x at both ends makes the caret vertical; its position and height come from the
  // controller, so the test holds for whatever font the text is measured with.
  EXPECT_EQ(l.p0->x, l.p1->x);
  EXPECT_DOUBLE_EQ(l.p0->x, edit.cursor_pixel_x());
  EXPECT_DOUBLE_EQ(l.p0->y, edit.cursor_pixel_y0_y1().first);
  EXPECT_DOUBLE_EQ(l.p1->y, edit.cursor_pixel_y0_y1().second);
  // The edit began at time 0, so the second whole blink step is reached here and the caret must
  // vanish. A fresh list is used because the first still holds the earlier line.
  now = 0.7;  // 1.33 blink steps: off
  ChromeDrawLists off;
  detail::append_edit_focus(off, &edit);
  EXPECT_TRUE(off.lines.empty());
}

}  // namespace
}  // namespace morlo::chrome

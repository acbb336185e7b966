// designer/chrome/tests/selected_rows_test.cpp — the selection's rows: order, slots and the closing
// line, the bind row, the variable gate, the generic row and the values the style rows take from an
// object.
#include <gtest/gtest.h>

#include "designer/chrome/chrome_text.h"
#include "designer/chrome/create_rows.h"
#include "designer/chrome/selected_rows.h"
#include "designer/chrome/tests/chrome_fixture.h"
#include "shared_engine/text_batch.h"

namespace morlo::chrome {
namespace {

using namespace detail;
using namespace testing;
using model::EditorObject;

// Tests keep the returned reference while adding further objects, so appending must not move the
// objects already in the model.
EditorObject& add(model::EditorModel& m, std::string name, std::string_view kind) {
  return model::append_object(m.current(), EditorObject{.name = std::move(name), .kind = std::string(kind)});
}

// The primary and the set are independent: a primary missing from the set still gets its row, and
// an empty primary leaves the order to the names.
void select(model::EditorModel& m, ChromeState& state, std::string primary, std::set<std::string> multi) {
  m.selected_object = std::move(primary);
  state.multi_objects = std::move(multi);
}

// The y of each row a frame holds, from its row brackets' bottom lines, as row indices.
int row_of(const Rect& r) { return (r.y - 94) / 48; }

TEST_F(SyntheticAtlasTest, PrimaryFirstThenTheOthersInNameOrder) {
  model::EditorModel m;
  // The insertion order differs from the name order, so the expected list cannot come from the
  // model's own order by accident.
  for (const char* n : {"C", "A", "B"}) add(m, n, model::KIND_RECTANGLE);
  ChromeState state;
  select(m, state, "B", {"C", "A", "B", "Gone"});
  std::vector<std::string> names;
  for (const auto& e : selected_names_ordered(m, state)) names.push_back(e.object->name);
  // B is both the primary and in the set but appears once. "Gone" has no object in the model and
  // is left out without an error.
  EXPECT_EQ(names, (std::vector<std::string>{"B", "A", "C"}));
  EXPECT_TRUE(selected_names_ordered(m, state).front().primary);
}

// expected_slots is the return value, so it counts the bind row and the closing line as well as
// the object rows.
struct SlotCase {
  const char* name;
  int rects;
  int underlined_textboxes;  // listed before the rectangles
  int expected_slots;
  const char* closing;  // empty: no closing line
  int first_object_row;
};

class SelectedSlotsTest : public SyntheticAtlasTest, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(SelectedSlotsTest, RowsUnderRowsAndTheClosingLine) {
  const SlotCase& c = GetParam();
  model::EditorModel m;
  ChromeState state;
  std::set<std::string> names;
  // The A and R prefixes make name order put the textboxes first, since no primary is selected.
  // Each underlined textbox needs two slots, its own row and the Under row.
  for (int i = 0; i < c.underlined_textboxes; ++i) {
    EditorObject& t = add(m, "A" + std::to_string(i), model::KIND_TEXTBOX);
    t.underlined = true;
    names.insert(t.name);
  }
  for (int i = 0; i < c.rects; ++i) names.insert(add(m, "R" + std::to_string(i), model::KIND_RECTANGLE).name);
  select(m, state, "", names);
  model::EditorSettings settings;
  ChromeDrawLists lists;
  // Drawing starts at row 9 with 8 slots for objects; the bind row and the closing line come on
  // top of those 8. With six underlined textboxes, four fill the 8 slots and two are left over, so
  // the result is 1 + 8 + 1 = 10 and the line says 2 more.
  EXPECT_EQ(draw_selected_object_rows(lists, m, settings, state, nullptr, 9, 8), c.expected_slots);
  bool closing = false;
  for (const auto& t : lists.texts) {
    if (t.text == c.closing) {
      closing = true;
      // The closing line takes the last counted slot: with 10 slots from row 9 that is row 18.
      // Subtracting 16 moves the text's y up towards the row's top before it is turned into an
      // index.
      EXPECT_EQ(row_of(Rect{0, int(t.options.position.y) - 16, 1, 1}), 9 + c.expected_slots - 1);
      EXPECT_TRUE(same_color(t.options.color, model::COL_DIM));
    }
    if (std::string(c.closing).empty()) {
      EXPECT_EQ(t.text.find("more selected"), std::string::npos);
    }
  }
  EXPECT_EQ(closing, std::string(c.closing) != "");
  const auto focus = hits_of(lists, "sel_focus_object");
  ASSERT_FALSE(focus.empty());
  // The first object row is 9, or 10 when a bind row comes first. A lone unbound object has
  // nothing to link or unlink and so gets no bind row.
  EXPECT_EQ(row_of(focus.front()->rect), c.first_object_row);
}

// The last case fills the 8 slots exactly with four textboxes of two rows, so the rectangle after
// them is the one counted as left over.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectedSlotsTest,
    ::testing::Values(SlotCase{"one_unbound", 1, 0, 1, "", 9},
                      SlotCase{"two_with_bind_row", 2, 0, 3, "", 10},
                      SlotCase{"ten_rectangles", 10, 0, 1 + 8 + 1, "(+2 more selected)", 10},
                      SlotCase{"six_underlined", 0, 6, 1 + 8 + 1, "(+2 more selected)", 10},
                      SlotCase{"four_underlined_and_one", 1, 4, 1 + 8 + 1, "(+1 more selected)", 10}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SyntheticAtlasTest, NothingSelectedDrawsNothing) {
  model::EditorModel m;
  add(m, "A", model::KIND_RECTANGLE);
  ChromeState state;
  model::EditorSettings settings;
  ChromeDrawLists lists;
  // An object in the model is not enough; without a selection the call reports 0 slots, so the
  // caller reserves no space, and it leaves no press targets behind.
  EXPECT_EQ(draw_selected_object_rows(lists, m, settings, state, nullptr, 9, 8), 0);
  EXPECT_TRUE(lists.hits.empty() && lists.rectangles.empty());
}

// Link needs at least two selected objects, unlink at least one that is bound. The row is drawn
// when either is possible.
struct BindCase {
  const char* name;
  int objects;
  const char* group;  // of the first object; empty: none
  bool link_target;
  bool unlink_target;
  const char* group_shown;  // empty: no group box
};

class BindRowTest : public SyntheticAtlasTest, public ::testing::WithParamInterface<BindCase> {};

TEST_P(BindRowTest, StatesOfLinkAndUnlink) {
  const BindCase& c = GetParam();
  model::EditorModel m;
  ChromeState state;
  std::set<std::string> names;
  for (int i = 0; i < c.objects; ++i) names.insert(add(m, "O" + std::to_string(i), model::KIND_RECTANGLE).name);
  // Just the first object is given the group, so in "two_bound" the second is still unbound; one
  // bound member is enough to enable unlink and show the group.
  m.current().objects.front()->bind_group = c.group;
  select(m, state, "O0", names);
  ChromeDrawLists lists;
  const int used = draw_bind_row(lists, m, state, 9);
  const bool drawn = c.link_target || c.unlink_target;
  EXPECT_EQ(used, drawn ? 1 : 0);
  EXPECT_EQ(has_hit(lists, "bind_objects"), c.link_target);
  EXPECT_EQ(has_hit(lists, "unbind_objects"), c.unlink_target);
  // An undrawn row adds no texts, and the indexed checks below would read past the end of the
  // list.
  if (!drawn) return;
  std::vector<std::string> texts;
  for (const auto& t : lists.texts) texts.push_back(t.text);
  // The order matters: link and unlink are read below as texts 2 and 3. Both words are drawn even
  // when one has no target; the inactive one is dimmed.
  std::vector<std::string> expected = {"Bind", std::to_string(c.objects) + " sel", "link", "unlink"};
  if (*c.group_shown) expected.push_back(c.group_shown);
  EXPECT_EQ(texts, expected);
  EXPECT_TRUE(same_color(lists.texts[2].options.color, c.link_target ? model::COL_TEXT : model::COL_DIM));
  EXPECT_TRUE(same_color(lists.texts[3].options.color, c.unlink_target ? model::COL_TEXT : model::COL_DIM));
  EXPECT_EQ(lists.rectangles.front().corner_0->x, get_create_grid().x_unique);
}

// Group names of up to 12 characters are shown whole. The 14 characters of "bind_abcdefghi" are
// cut to 11 plus an ellipsis, so the shown text is again 12 characters long.
INSTANTIATE_TEST_SUITE_P(
    Cases, BindRowTest,
    ::testing::Values(BindCase{"one_unbound", 1, "", false, false, ""},
                      BindCase{"two_unbound", 2, "", true, false, ""},
                      BindCase{"one_bound", 1, "bind_1", false, true, "bind_1"},
                      BindCase{"long_group_cut", 1, "bind_abcdefghi", false, true, "bind_abcdef\u2026"},
                      BindCase{"twelve_kept", 1, "bind_abcdefg", false, true, "bind_abcdefg"},
                      BindCase{"two_bound", 2, "g", true, true, "g"}),
    [](const auto& info) { return std::string(info.param.name); });

struct AngleCase {
  const char* name;
  double apex_y;
  const char* shown;
};

class TriangleAngleTest : public SyntheticAtlasTest, public ::testing::WithParamInterface<AngleCase> {};

TEST_P(TriangleAngleTest, AxisFromTheLongestSide) {
  model::EditorModel m;
  EditorObject& t = add(m, "T", model::KIND_TRIANGLE);
  // The base of 100 is the longest side, as the other two are about 70.7. The axis runs from its
  // midpoint (50, 0) to the apex. Screen y grows downwards, so an apex at y 50 points down and
  // reads 270 degrees, one at -50 reads 90.
  t.tx0 = 0, t.ty0 = 0, t.tx1 = 100, t.ty1 = 0, t.tx2 = 50, t.ty2 = GetParam().apex_y;
  // 33 matches neither computed angle, so it shows up just where the triangle is flat and gives no
  // axis of its own.
  t.rotation = 33;
  ChromeState state;
  select(m, state, "T", {});
  model::EditorSettings settings;
  ChromeDrawLists lists;
  draw_selected_object_rows(lists, m, settings, state, nullptr, 9, 8);
  EXPECT_EQ(texts_in(lists, hit(lists, "sel_angle_edit", "T").rect), (std::vector<std::string>{GetParam().shown}));
}

INSTANTIATE_TEST_SUITE_P(Cases, TriangleAngleTest,
                         ::testing::Values(AngleCase{"apex_down", 50, "270\u00B0"}, AngleCase{"apex_up", -50, "90\u00B0"},
                                           AngleCase{"degenerate_keeps_rotation", 0, "33\u00B0"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SyntheticAtlasTest, UngatedObjectShowsDashesAndKeepsItsValueOnTheTarget) {
  model::EditorModel m;
  add(m, "R", model::KIND_RECTANGLE);
  EditorObject& g = add(m, "G", model::KIND_RECTANGLE);
  g.show_when_var = "Var 1";
  // Zero is chosen because a test for truth instead of for a gate would take it for a missing
  // value.
  g.show_when_equals = 0;
  ChromeState state;
  // R is the primary and is not in the set; G comes in through the set, so both get rows in one
  // frame.
  select(m, state, "R", {"G"});
  model::EditorSettings settings;
  ChromeDrawLists lists;
  draw_selected_object_rows(lists, m, settings, state, nullptr, 9, 8);
  const HitTarget& var = hit(lists, "sel_var_gate_cycle", "R");
  EXPECT_EQ(texts_in(lists, var.rect), (std::vector<std::string>{"\u2014"}));
  EXPECT_TRUE(same_color(text_in(lists, var.rect)->options.color, model::COL_DIM));
  const HitTarget& value = hit(lists, "sel_var_equals_cycle", "R");
  // The chip shows a dash but its target still carries a number, so a press has a value to start
  // from even though the object has no gate.
  EXPECT_EQ(value.index, 1);
  EXPECT_EQ(texts_in(lists, value.rect), (std::vector<std::string>{"\u2014"}));
  // A stored 0 stays 0 on a gated object, and the chips sit at the row's right end.
  const HitTarget& gated = hit(lists, "sel_var_equals_cycle", "G");
  EXPECT_EQ(gated.index, 0);
  EXPECT_EQ(texts_in(lists, gated.rect), (std::vector<std::string>{"0"}));
  EXPECT_TRUE(same_color(text_in(lists, gated.rect)->options.color, model::COL_ACCENT));
  // The chips are aligned to the row's right limit, not placed after the preceding controls, so
  // rows of different lengths line up.
  EXPECT_EQ(gated.rect.x1(), model::create_tool_row_origin(row_of(gated.rect)).max_x);
  // Drawn after the row, the chips win where a long row reaches under them.
  EXPECT_EQ(hit_target_at(lists, gated.rect.x + 1, gated.rect.y + 1)->kind, "sel_var_equals_cycle");
}

// Covers kinds that have no row layout of their own, down to an empty kind string.
struct GenericCase {
  const char* name;
  const char* kind;
  const char* type_text;
};

class GenericRowTest : public SyntheticAtlasTest, public ::testing::WithParamInterface<GenericCase> {};

TEST_P(GenericRowTest, OtherKindsGetAShortRow) {
  model::EditorModel m;
  EditorObject& o = add(m, "Thing", GetParam().kind);
  o.x = 12;
  o.y = 34.5;
  o.show_when_var = "Mode";
  o.show_when_equals = 3;
  ChromeState state;
  select(m, state, "Thing", {});
  model::EditorSettings settings;
  ChromeDrawLists lists;
  draw_selected_object_rows(lists, m, settings, state, nullptr, 9, 8);
  const HitTarget& type = hit(lists, "sel_focus_object", "Thing");
  EXPECT_EQ(type.rect.x, get_create_grid().x_unique);
  // The label is the kind with its first letter raised and the rest lowered, so "GENERIC" reads
  // "Generic". An empty kind falls back to "Object", which keeps the focus target visible.
  EXPECT_EQ(texts_in(lists, type.rect), (std::vector<std::string>{GetParam().type_text}));
  EXPECT_TRUE(same_color(text_in(lists, type.rect)->options.color, model::COL_ACCENT));
  const HitTarget& centre = hit(lists, "sel_center_edit", "Thing");
  EXPECT_EQ(centre.edit_kind, "sel_center_xy");
  // The short row edits both coordinates through one target, so its text is a bracketed pair. The
  // textbox rows tested below have two separate centre targets instead.
  EXPECT_EQ(centre.edit_text, "[12, 34.5]");
  EXPECT_TRUE(has_hit(lists, "sel_tb_open_rgb", "Thing"));
  EXPECT_EQ(hit(lists, "sel_var_equals_cycle", "Thing").index, 3);
  EXPECT_EQ(texts_in(lists, hit(lists, "sel_var_gate_cycle", "Thing").rect), (std::vector<std::string>{"Mode"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, GenericRowTest,
                         ::testing::Values(GenericCase{"list", "list", "List"}, GenericCase{"texture", "texture", "Texture"},
                                           GenericCase{"empty_kind", "", "Object"}, GenericCase{"shouting", "GENERIC", "Generic"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SyntheticAtlasTest, SelectedTextboxIsMeasuredWithItsOwnPads) {
  model::EditorModel m;
  EditorObject& t = add(m, "Title", model::KIND_TEXTBOX);
  t.x = 400;
  t.y = 300;
  t.border = true;
  // A pad of 0 is a valid setting and must stay 0; just the negative pad is replaced. Unequal left
  // and right pads move the box's centre away from where the default pads would put it.
  t.pad_left = 0;
  t.pad_right = 100;
  t.pad_top = -5;  // repaired to 20 as drawing repairs it
  ChromeState state;
  select(m, state, "Title", {});
  model::EditorSettings settings;
  ChromeDrawLists lists;
  draw_selected_object_rows(lists, m, settings, state, nullptr, 9, 8);
  // The expected centre comes from the engine's own measurement with the repaired pads, so the
  // panel has to agree with the drawn box. Font size and position must match the object's for the
  // comparison to hold.
  const engine::BorderBox own = engine::measure_textbox_border_box(
      t.text, {.font_size = 28, .position = {400, 300, 0}, .pad_top = 20, .pad_bottom = 20, .pad_left = 0, .pad_right = 100});
  const engine::BorderBox four = engine::measure_textbox_border_box(t.text, {.font_size = 28, .position = {400, 300, 0}});
  const auto xs = hits_of(lists, "sel_center_edit");
  // The two targets are the centre's x and y, in that order; the checks below read the first.
  ASSERT_EQ(xs.size(), 2u);
  EXPECT_EQ(xs[0]->edit_text, fmt_num(own.center_x));
  EXPECT_NE(xs[0]->edit_text, fmt_num(four.center_x));
  EXPECT_EQ(t.pad_top, -5);  // the object itself is left as it is
}

TEST_F(SyntheticAtlasTest, StyleRowsTakeTheObjectsValuesAndUnderRowFollows) {
  model::EditorModel m;
  EditorObject& t = add(m, "Title", model::KIND_TEXTBOX);
  t.underlined = true;
  // The width is 0 but the Under row is still expected, so that row follows the underlined flag,
  // not the width.
  t.underline_width = 0;
  // Two layers with one colour given: the row has to fill in the second, which the size check
  // further down confirms.
  t.underline_layers = 2;
  t.underline_layer_colors = {ColorSpec::solid({0, 1, 0})};
  t.text_layer_colors = {ColorSpec::solid({1, 0, 0})};
  EditorObject& l = add(m, "Line 1", model::KIND_LINE);
  l.line_width = 2.5;  // halves to even: 2
  EditorObject& r = add(m, "Rect 1", model::KIND_RECTANGLE);
  r.rect_layer_colors = {ColorSpec::solid({0, 0, 1})};
  r.rect_layers = 1;
  ChromeState state;
  // The focus names a part and an object. It marks the Under row's swatch for Title and must leave
  // the text swatch of the same object unmarked.
  state.color_focus = "underline:Title";
  select(m, state, "Title", {"Line 1", "Rect 1"});
  model::EditorSettings settings;
  ChromeDrawLists lists;
  // One bind row for three selected objects, then four object slots, since the underlined textbox
  // takes two. Title leads as the primary, and the others follow by name.
  EXPECT_EQ(draw_selected_object_rows(lists, m, settings, state, nullptr, 9, 8), 1 + 4);
  // Text row at 10, its Under row at 11, the line at 12, the rectangle at 13.
  EXPECT_EQ(row_of(hit(lists, "sel_tb_open_rgb", "Title").rect), 10);
  const HitTarget& ul = hit(lists, "sel_ul_open_rgb", "Title");
  EXPECT_EQ(row_of(ul.rect), 11);
  EXPECT_TRUE(same_color(*fill_of(lists, ul.rect)->color, {0, 1, 0}));
  EXPECT_TRUE(focused(lists, ul.rect));
  EXPECT_FALSE(focused(lists, hit(lists, "sel_tb_open_rgb", "Title").rect));
  EXPECT_TRUE(same_color(*fill_of(lists, hit(lists, "sel_tb_open_rgb", "Title").rect)->color, {1, 0, 0}));
  EXPECT_EQ(hit(lists, "sel_ul_open_layers", "Title").index, 2);
  // Drawing changes the object here: the colour list is extended to the layer count. The textbox
  // pads above, in contrast, are repaired for measuring alone.
  EXPECT_EQ(t.underline_layer_colors.size(), 2u);
  const Rect dec = hit(lists, "sel_line_thick_dec", "Line 1").rect, inc = hit(lists, "sel_line_thick_inc", "Line 1").rect;
  // The thickness is drawn between the two buttons, so the searched rectangle runs from the right
  // edge of one to the left edge of the other.
  EXPECT_EQ(texts_in(lists, Rect{dec.x1(), dec.y, inc.x - dec.x1(), dec.h}), (std::vector<std::string>{"2"}));
  EXPECT_EQ(row_of(dec), 12);
  EXPECT_TRUE(same_color(*fill_of(lists, hit(lists, "sel_tb_open_rgb", "Rect 1").rect)->color, {0, 0, 1}));
  for (const HitTarget* h : hits_of(lists, "sel_center_edit")) {
    if (h->name == "Rect 1") {
      // The rectangle was added without a position, so its centre targets show the model's default
      // of 500.
      EXPECT_EQ(h->edit_text, "500");
    }
  }
}

TEST_F(SyntheticAtlasTest, PanelDrawsTheSelectionFromRowNine) {
  model::EditorModel m;
  add(m, "Box", model::KIND_RECTANGLE);
  ChromeState state;
  select(m, state, "Box", {});
  model::EditorSettings settings;
  ChromeDrawLists lists;
  // The whole panel is drawn here instead of the rows alone. It must place the selection at row 9,
  // the same start that the direct calls above pass in.
  draw_create_2d_tools(lists, state, settings, nullptr, &m);
  EXPECT_EQ(row_of(hit(lists, "sel_focus_object", "Box").rect), 9);
}

}  // namespace
}  // namespace morlo::chrome

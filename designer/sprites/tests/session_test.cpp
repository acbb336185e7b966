// designer/sprites/tests/session_test.cpp — the live session's defaults in declaration order, the
// dirty-flag recording, what each clear and the dialog close keep, the whole-value and number-text
// rules, and the object fields that resolve by key.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "designer/model/object_ops.h"
#include "designer/sprites/dirty.h"
#include "designer/sprites/session.h"

namespace morlo::sprites {
namespace {

// One table entry per Session field. Both callables take the session under test, so a row holds no
// state of its own: holds evaluates the default check, and offset gives the field's distance in
// bytes from the start of the object.
struct DefaultRow {
  const char* field;
  std::function<bool(const Session&)> holds;
  std::function<std::ptrdiff_t(const Session&)> offset;
};

// Inside expr the field is visible as v. The cast to bool lets the same form serve plain flags,
// comparisons and the emptiness test on an optional. The preprocessor splits arguments at commas
// that only braces enclose, so an expression such as scene::Rgb255{0, 0, 0} needs its own
// parentheses around it in the table.
#define ROW(field, expr)                                                                                  \
  DefaultRow {                                                                                            \
    #field, [](const Session& s) { [[maybe_unused]] const auto& v = s.field; return static_cast<bool>(expr); }, \
        [](const Session& s) {                                                                            \
          return reinterpret_cast<const char*>(&s.field) - reinterpret_cast<const char*>(&s);             \
        }                                                                                                 \
  }

// Being a named constant, it can stand in a ROW expression without the extra parentheses that a
// braced pair would need.
const model::Point2 ORIGIN{0.0, 0.0};

// Rows must stand in the order in which Session declares its fields, because the layout test
// compares each row's offset with the one before it. A new field needs a row at its matching
// place, and both uses of 125 below raised by one.
std::vector<DefaultRow> default_rows() {
  return {
      ROW(selected_tool, !v), ROW(edit_mode, v), ROW(hide_assign_mode, !v), ROW(move_arrows_enabled, !v),
      ROW(play_hover_hitbox, v.empty()), ROW(line_place_start, !v), ROW(triangle_place_pts, v.empty()),
      ROW(rect_place_start, !v), ROW(list_place_start, !v), ROW(cursor_x, v == 0.0), ROW(cursor_y, v == 0.0),
      ROW(multi_objects, v.empty()), ROW(multi_states, v.empty()), ROW(multi_conditions, v.empty()),
      ROW(multi_variables, v.empty()), ROW(multi_hitboxes, v.empty()), ROW(multi_rgb, v.empty()),
      ROW(selected_rgb_index, v == -1), ROW(selected_num_index, v == -1), ROW(number_focus, v.empty()),
      ROW(section_scroll, v.size() == 11 && std::ranges::all_of(v, [](int x) { return x == 0; })),
      ROW(selected_game, v == -1), ROW(multi_games, v.empty()), ROW(pending_project, !v),
      ROW(drag_active, !v), ROW(drag_moved, !v), ROW(drag_start, v == ORIGIN), ROW(drag_origins, v.empty()),
      ROW(pending_deselect_key, v.empty()), ROW(rotate_active, !v), ROW(rotate_moved, !v),
      ROW(rotate_name, v.empty()), ROW(rotate_cx, v == 0.0), ROW(rotate_cy, v == 0.0),
      ROW(rotate_start_mouse_ang, v == 0.0), ROW(rotate_snapshots, v.empty()), ROW(resize_active, !v),
      ROW(resize_moved, !v), ROW(resize_name, v.empty()), ROW(resize_corner, v == 0),
      ROW(resize_snapshots, v.empty()), ROW(marquee_active, !v), ROW(marquee_start, v == ORIGIN),
      ROW(marquee_end, v == ORIGIN), ROW(marquee_additive, !v), ROW(last_scene_click_t, v == 0.0),
      ROW(last_scene_click_name, v.empty()), ROW(last_list_click_t, v == 0.0), ROW(last_list_click_id, v.empty()),
      ROW(editing_text, !v), ROW(edit_target, v.empty()), ROW(edit_buffer, v.empty()), ROW(edit_caret, v == 0),
      ROW(caret_visible, v), ROW(caret_blink_t, v == 0.0), ROW(selected_state, v == -1),
      ROW(section_rename_mode, !v), ROW(modal, !v), ROW(modal_kind, v.empty()), ROW(modal_title, v.empty()),
      ROW(modal_field_focus, v.empty()), ROW(points_draft, v.empty()), ROW(layers_draft, v == 1),
      ROW(layers_colors_draft, v.empty()), ROW(layers_gaps_draft, v.empty()), ROW(layers_colors_backup, v.empty()),
      ROW(layers_gaps_backup, v.empty()), ROW(layers_focus, v == 0), ROW(layers_shape, v == "triangle"),
      ROW(rgb_draft, (v == scene::Rgb255{0, 0, 0})), ROW(rgb_target, v.empty()), ROW(color_focus, v.empty()),
      ROW(rgb_fade_enabled, !v), ROW(rgb_fade_dir, v == "h"), ROW(rgb_fade_stops, v.empty()),
      ROW(rgb_fade_stop_i, v == 0), ROW(last_rgb_click_t, v == 0.0), ROW(last_rgb_click_id, v.empty()),
      ROW(clipboard, v.empty()), ROW(clipboard_kind, v == "objects"), ROW(last_list_focus, v.empty()),
      ROW(paste_at_cursor, !v), ROW(hitbox_footer_open, !v), ROW(hitbox_action_mode, !v),
      ROW(hitbox_action_target, v.empty()), ROW(hitbox_action_target_obj, !v), ROW(hitbox_action_event, v == "click"),
      ROW(hitbox_state_picking, !v), ROW(link_state_name, v.empty()), ROW(link_cond_mode, v == "on"),
      ROW(cond_pick_anchor, v.empty()), ROW(link_var_name, v.empty()), ROW(link_var_value, v == 1),
      ROW(play_hover_undo, !v), ROW(play_hover_set, v.empty()), ROW(hitbox_actions_scroll, v == 0),
      ROW(hitbox_actions_draft, v.empty()), ROW(texture_browser_paths, v.empty()), ROW(texture_browser_scroll, v == 0),
      ROW(texture_browser_purpose, v == "background"), ROW(settings_field, v == -1),
      ROW(settings_draft_line_select, v == 20.0), ROW(settings_draft_corner_radius, v == 0.0),
      ROW(settings_draft_scene_bg_255, (v == std::array<double, 3>{140.0, 140.0, 148.0})),
      ROW(settings_draft_scene_bg_mode, v == "color"), ROW(settings_draft_scene_bg_texture, v.empty()),
      ROW(settings_draft_scene_bg_color_spec, !v), ROW(list_drag_pending, !v), ROW(list_drag_active, !v),
      ROW(list_drag_col, v == -1), ROW(list_drag_kind, v.empty()), ROW(list_drag_obj_kind, v.empty()),
      ROW(list_drag_from, v == -1), ROW(list_drag_hover, v == -1), ROW(list_drag_start_xy, v == ORIGIN),
      ROW(list_row_layout, v.empty()), ROW(dirty, v.empty()), ROW(need_render, v), ROW(resize_ui_ratio, v == 1.0),
      ROW(resize_ui_ratio_a, v == 1), ROW(resize_ui_ratio_b, v == 1), ROW(resize_ui_snap_step, v == 5.0),
      ROW(play_list_scroll_obj, !v), ROW(play_list_scroll_grab, v == 0.0), ROW(play_list_scroll_dragging, !v),
  };
}

// The parameter is an index into default_rows(), not a row, so each field becomes a test of its
// own and one wrong default does not hide the others.
class SessionDefaultTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(SessionDefaultTest, FieldStartsAtItsDefault) {
  const Session s;
  // The row is copied because default_rows() returns a temporary vector that is gone at the end of
  // this statement; a reference into it would dangle.
  const DefaultRow row = default_rows()[GetParam()];
  EXPECT_TRUE(row.holds(s)) << row.field;
}

// Range leaves out its end, so the indexes run from 0 to 124. The bound has to agree with the
// table's size: a larger one would index past the vector, a smaller one would leave the last rows
// untested. The field name becomes the test's name suffix, which must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(AllFields, SessionDefaultTest, ::testing::Range<std::size_t>(0, 125),
                         [](const auto& info) { return std::string(default_rows()[info.param].field); });

TEST(SessionLayoutTest, HoldsTheHundredAndTwentyFiveFieldsInDeclarationOrder) {
  const Session s;
  const auto rows = default_rows();
  // A fatal assertion, so the size is settled before any neighbours are compared.
  ASSERT_EQ(rows.size(), 125u);
  // Comparing neighbours is enough, since a strictly rising chain orders the whole table. A row
  // listed twice in succession fails too, because its offsets are equal.
  for (std::size_t i = 1; i < rows.size(); ++i) {
    EXPECT_LT(rows[i - 1].offset(s), rows[i].offset(s)) << rows[i - 1].field << " before " << rows[i].field;
  }
}

TEST(SessionMarkTest, NoFlagAsksForARenderAndEmptyFlagsAreSkipped) {
  Session s;
  // A new session already has need_render set, so it is lowered first; otherwise the check after
  // mark would pass even if mark did nothing.
  s.need_render = false;
  mark(s);
  EXPECT_TRUE(s.need_render);
  EXPECT_TRUE(s.dirty.empty());
  // The empty flag is dropped while the one after it is still recorded, so an empty entry does not
  // end the processing of the rest.
  mark(s, "", SCENE);
  EXPECT_EQ(s.dirty, (std::set<std::string>{"scene"}));
  s.need_render = false;
  mark_render(s);
  EXPECT_TRUE(s.need_render);
  // mark_render raises only the render request: the set still holds just the "scene" entry from
  // the earlier mark.
  EXPECT_EQ(s.dirty.size(), 1u);
  clear_dirty(s);
  EXPECT_TRUE(s.dirty.empty());
  // Emptying the dirty set does not withdraw the pending render; the two are cleared separately.
  EXPECT_TRUE(s.need_render);
}

// Every gesture field set away from its default; each clear must reset exactly its own list.
Session busy_session() {
  Session s;
  // The point is the origin on purpose: the optional counts as set because it holds a value,
  // whatever the coordinates are.
  s.line_place_start = model::Point2{0, 0};
  s.rect_place_start = model::Point2{1, 2};
  s.list_place_start = model::Point2{3, 4};
  s.triangle_place_pts = {{1, 1}};
  s.drag_active = s.drag_moved = true;
  s.drag_start = {5, 6};
  // A key with an empty value is enough here, as the clears are judged by whether the map is empty
  // afterwards.
  s.drag_origins["k"] = {};
  s.pending_deselect_key = "k";
  s.rotate_active = s.rotate_moved = true;
  s.rotate_name = "r";
  s.rotate_cx = 7;
  s.rotate_cy = 8;
  s.rotate_start_mouse_ang = 9;
  s.rotate_snapshots["r"] = {};
  s.resize_active = s.resize_moved = true;
  s.resize_name = "z";
  s.resize_corner = 3;
  s.resize_snapshots["z"] = {};
  s.marquee_active = s.marquee_additive = true;
  s.marquee_start = {1, 1};
  s.marquee_end = {2, 2};
  s.list_drag_pending = s.list_drag_active = true;
  s.list_drag_col = 4;
  s.list_drag_kind = "obj";
  s.list_drag_obj_kind = "line";
  s.list_drag_from = 2;
  s.list_drag_hover = 3;
  s.list_drag_start_xy = {9, 9};
  return s;
}

// One session passes through all the clears in turn, so each block starts from what the earlier
// clears left. The values expected to survive are the non-default ones from busy_session, which
// tells "kept" apart from "reset to default".
TEST(SessionClearTest, EachClearResetsItsGestureAndKeepsItsAnchors) {
  Session s = busy_session();
  clear_place(s);
  EXPECT_FALSE(s.line_place_start || s.rect_place_start || s.list_place_start);
  EXPECT_TRUE(s.triangle_place_pts.empty());
  EXPECT_TRUE(s.drag_active);  // untouched by the others

  clear_drag(s);
  EXPECT_FALSE(s.drag_active || s.drag_moved);
  EXPECT_TRUE(s.drag_origins.empty() && s.pending_deselect_key.empty());
  // The start point outlives the drag; only the flags, the origins and the pending deselect key
  // are dropped.
  EXPECT_EQ(s.drag_start, (model::Point2{5, 6}));

  clear_rotate(s);
  EXPECT_FALSE(s.rotate_active || s.rotate_moved);
  EXPECT_TRUE(s.rotate_name.empty() && s.rotate_snapshots.empty());
  // The centre and the starting mouse angle stay as they were, so after a clear rotate_active, not
  // these numbers, tells whether a rotation is running.
  EXPECT_EQ(s.rotate_cx, 7);
  EXPECT_EQ(s.rotate_cy, 8);
  EXPECT_EQ(s.rotate_start_mouse_ang, 9);

  clear_resize(s);
  EXPECT_FALSE(s.resize_active || s.resize_moved);
  EXPECT_TRUE(s.resize_name.empty() && s.resize_snapshots.empty());
  // Unlike the rotation's numbers, the corner does go back to its default, from 3 to 0.
  EXPECT_EQ(s.resize_corner, 0);

  clear_marquee(s);
  EXPECT_FALSE(s.marquee_active || s.marquee_additive);
  EXPECT_EQ(s.marquee_start, (model::Point2{1, 1}));
  EXPECT_EQ(s.marquee_end, (model::Point2{2, 2}));

  clear_list_drag(s);
  EXPECT_FALSE(s.list_drag_pending || s.list_drag_active);
  // Column and row indexes return to -1, their default in the table above, and not to 0.
  EXPECT_EQ(s.list_drag_col, -1);
  EXPECT_TRUE(s.list_drag_kind.empty() && s.list_drag_obj_kind.empty());
  EXPECT_EQ(s.list_drag_from, -1);
  EXPECT_EQ(s.list_drag_hover, -1);
  EXPECT_EQ(s.list_drag_start_xy, (model::Point2{9, 9}));
}

// Fields the close must empty are filled first, then fields it must leave alone, each with a value
// other than its default so that an unwanted reset would show.
TEST(SessionClearTest, CloseModalEmptiesTheDialogDraftsAndKeepsTheRest) {
  Session s;
  s.modal = "layers";
  s.modal_kind = "obj:k";
  s.modal_title = "Layers";
  s.modal_field_focus = "layers_gap_0";
  s.points_draft["x0"] = 3;
  s.layers_colors_draft = {ColorSpec::solid({1, 0, 0})};
  s.layers_gaps_draft = {4};
  s.layers_colors_backup = {ColorSpec::solid({0, 1, 0})};
  s.layers_gaps_backup = {5};
  s.layers_focus = 2;
  s.hitbox_actions_draft = {Json::object()};
  s.hitbox_actions_scroll = 3;
  // Kept:
  s.layers_draft = 4;
  s.layers_shape = "rectangle";
  s.rgb_draft = {1, 2, 3};
  s.rgb_target = "palette:1";
  s.rgb_fade_enabled = true;
  s.rgb_fade_dir = "v";
  s.rgb_fade_stops = {{1, 1, 1}};
  s.rgb_fade_stop_i = 1;
  s.texture_browser_paths = {"a.png"};
  s.texture_browser_scroll = 2;
  s.texture_browser_purpose = "create_texture";
  s.settings_field = 2;
  s.settings_draft_line_select = 9;
  s.settings_draft_scene_bg_texture = "bg.png";
  s.editing_text = true;
  s.edit_target = "modal:x0";
  s.edit_buffer = "12";
  // Lowered so that the later check proves close_modal itself asks for the render.
  s.need_render = false;

  close_modal(s);
  EXPECT_FALSE(s.modal);
  EXPECT_TRUE(s.modal_kind.empty() && s.modal_title.empty() && s.modal_field_focus.empty());
  EXPECT_TRUE(s.points_draft.empty() && s.layers_colors_draft.empty() && s.layers_gaps_draft.empty());
  EXPECT_TRUE(s.layers_colors_backup.empty() && s.layers_gaps_backup.empty() && s.hitbox_actions_draft.empty());
  EXPECT_EQ(s.layers_focus, 0);
  EXPECT_EQ(s.hitbox_actions_scroll, 0);
  // Compared as a whole set: closing records "modal" and no other flag.
  EXPECT_EQ(s.dirty, (std::set<std::string>{"modal"}));
  EXPECT_TRUE(s.need_render);

  // The layer count and shape survive although the colour and gap drafts beside them are emptied.
  EXPECT_EQ(s.layers_draft, 4);
  EXPECT_EQ(s.layers_shape, "rectangle");
  EXPECT_EQ(s.rgb_draft, (scene::Rgb255{1, 2, 3}));
  EXPECT_EQ(s.rgb_target, "palette:1");
  EXPECT_TRUE(s.rgb_fade_enabled);
  EXPECT_EQ(s.rgb_fade_dir, "v");
  EXPECT_EQ(s.rgb_fade_stops.size(), 1u);
  EXPECT_EQ(s.rgb_fade_stop_i, 1);
  EXPECT_EQ(s.texture_browser_paths.size(), 1u);
  EXPECT_EQ(s.texture_browser_scroll, 2);
  EXPECT_EQ(s.texture_browser_purpose, "create_texture");
  EXPECT_EQ(s.settings_field, 2);
  EXPECT_EQ(s.settings_draft_line_select, 9);
  EXPECT_EQ(s.settings_draft_scene_bg_texture, "bg.png");
  // Closing does not end a text edit: the flag, the target and the buffer remain, even though
  // points_draft, which held "x0", is now empty.
  EXPECT_TRUE(s.editing_text);
  EXPECT_EQ(s.edit_target, "modal:x0");
  EXPECT_EQ(s.edit_buffer, "12");
}

TEST(SessionPlacingTest, AnArmedToolIsPlacingButNotMidPlacement) {
  Session s;
  EXPECT_FALSE(is_placing(s));
  s.selected_tool = "line";
  EXPECT_TRUE(is_placing(s));
  EXPECT_FALSE(mid_place(s));
  // With the tool disarmed, the last is_placing check can rest only on the started rectangle,
  // showing that either condition is sufficient.
  s.selected_tool.reset();
  s.rect_place_start = model::Point2{0, 0};  // a corner at the origin still counts
  EXPECT_TRUE(mid_place(s));
  EXPECT_TRUE(is_placing(s));
}

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// The input is Json so that numbers, text and an absent value go through the same two conversions;
// pos and angle are the results expected from as_pos and as_angle.
struct NumberRow {
  const char* name;
  Json input;
  double pos;
  double angle;
};

class WholeValueTest : public ::testing::TestWithParam<NumberRow> {};

TEST_P(WholeValueTest, PositionAndAngle) {
  const NumberRow& r = GetParam();
  EXPECT_EQ(as_pos(r.input), r.pos);
  EXPECT_EQ(as_angle(r.input), r.angle);
  // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign bit is tested separately. The guard is
  // needed because positions such as -90 rightly carry the sign; angles are checked without it, as
  // none may be negative.
  if (r.pos == 0) {
    EXPECT_FALSE(std::signbit(as_pos(r.input)));  // never "-0"
  }
  EXPECT_FALSE(std::signbit(as_angle(r.input)));
}

// Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4. Angles are then brought into 0 up to
// but not including 360, so -2.5 becomes -2 and then 358. Rounding has to come before the wrap:
// 359.5 rounds to 360 and wraps to 0, whereas wrapping first would leave 360 as the result.
// Numeric text may have spaces around it; other text, an absent value and anything not finite give
// 0.
INSTANTIATE_TEST_SUITE_P(
    Rows, WholeValueTest,
    ::testing::Values(NumberRow{"half_to_even_down", 2.5, 2.0, 2.0}, NumberRow{"half_to_even_up", 3.5, 4.0, 4.0},
                    NumberRow{"negative_half", -2.5, -2.0, 358.0}, NumberRow{"minus_ninety", -90, -90.0, 270.0},
                    NumberRow{"full_turn", 360, 360.0, 0.0}, NumberRow{"two_turns", 720.4, 720.0, 0.0},
                    NumberRow{"almost_a_turn", 359.5, 360.0, 0.0}, NumberRow{"numeric_text", " 12.6 ", 13.0, 13.0},
                    NumberRow{"text", "abc", 0.0, 0.0}, NumberRow{"tiny_negative", -0.0000001, 0.0, 0.0}, NumberRow{"absent", Json(), 0.0, 0.0},
                    NumberRow{"nan", NaN, 0.0, 0.0}, NumberRow{"infinity", INF, 0.0, 0.0},
                    NumberRow{"nan_text", "nan", 0.0, 0.0}, NumberRow{"minus_infinity_text", "-inf", 0.0, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

struct TextRow {
  const char* name;
  double input;
  const char* num;
  const char* angle;
};

class NumberTextTest : public ::testing::TestWithParam<TextRow> {};

// The two texts treat the same input differently: fmt_num keeps fractions, while fmt_angle shows
// the rounded and wrapped whole degree.
TEST_P(NumberTextTest, NumberAndAngleTexts) {
  EXPECT_EQ(fmt_num(GetParam().input), GetParam().num);
  EXPECT_EQ(fmt_angle(GetParam().input), GetParam().angle);
}

// Fractions keep six significant digits and turn to exponent form below 0.0001, but whole values
// are written out in full, as 1e20 shows. For the angle, 1234567.5 rounds to the even 1234568, and
// taking off 3429 turns (1234440) leaves 128.
INSTANTIATE_TEST_SUITE_P(
    Rows, NumberTextTest,
    ::testing::Values(TextRow{"near_integer", 3.0000001, "3", "3°"}, TextRow{"quarter", 2.25, "2.25", "2°"},
                    TextRow{"half", 2.5, "2.5", "2°"}, TextRow{"tenth", 0.1, "0.1", "0°"},
                    TextRow{"seven_digits", 1234567.5, "1.23457e+06", "128°"},
                    TextRow{"tiny_negative", -0.0000001, "0", "0°"}, TextRow{"minus_45", -45, "-45", "315°"},
                    TextRow{"small", 0.000123456, "0.000123456", "0°"},
                    TextRow{"smaller", 0.0000123456, "1.23456e-05", "0°"},
                    TextRow{"large_whole", 1e20, "100000000000000000000", "280°"}, TextRow{"nan", NaN, "0", "0°"},
                    TextRow{"infinity", -INF, "0", "0°"}),
    [](const auto& info) { return std::string(info.param.name); });

// Positions follow the same half-to-even rule as as_pos, so -3.5 becomes -4, and the text carries
// no decimals.
TEST(NumberTextTest, PositionTextRoundsAndAbsentIsZero) {
  EXPECT_EQ(fmt_pos(Json(2.5)), "2");
  EXPECT_EQ(fmt_pos(Json(-3.5)), "-4");
  EXPECT_EQ(fmt_pos(Json()), "0");
  EXPECT_EQ(fmt_pos(NaN), "0");
}

TEST(SessionObjectFieldTest, ObjectFieldsResolveByKeyAndGoAwayWithTheObject) {
  model::EditorModel m;
  model::EditorObject box{.name = "Box", .kind = std::string(model::KIND_RECTANGLE)};
  model::append_object(m.current(), box);
  Session s;
  // The key is taken from the object stored in the model, not from the local box. The session
  // keeps only this key, and each lookup searches for it in the model again.
  s.hitbox_action_target_obj = model::object_key(*m.current().objects[0]);
  s.play_list_scroll_obj = model::object_key(*m.current().objects[0]);
  // Fatal, because the next line dereferences the result.
  ASSERT_NE(hitbox_action_target_object(s, m), nullptr);
  EXPECT_EQ(hitbox_action_target_object(s, m)->name, "Box");
  EXPECT_EQ(play_list_scroll_object(s, m), hitbox_action_target_object(s, m));
  // The deletion is given only the model, so the session still holds both keys; the lookups must
  // answer null for a key that no longer matches an object.
  ASSERT_TRUE(model::delete_object(m, "Box"));
  EXPECT_EQ(hitbox_action_target_object(s, m), nullptr);
  EXPECT_EQ(play_list_scroll_object(s, m), nullptr);
}

}  // namespace
}  // namespace morlo::sprites

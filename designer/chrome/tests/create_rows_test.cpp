// designer/chrome/tests/create_rows_test.cpp — the Text, Under, shape, Polygon, Grid, Rotate and Move
// rows: which cells they fill, the values they show, where they read them and the targets they leave.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "designer/chrome/chrome_text.h"
#include "designer/chrome/create_grid.h"
#include "designer/chrome/create_rows.h"
#include "designer/chrome/tests/chrome_fixture.h"
#include "designer/model/layer_colors.h"
#include "shared_engine/font_registry.h"
#include "tests/support/temp_dir.h"

namespace morlo::chrome {
namespace {

using namespace detail;
using namespace testing;

// Draws the create rows alone, without a window or renderer, so the tests can inspect the recorded
// texts, boxes and hits. The model is passed as null, which leaves out the rows for selected
// objects. Settings come in by non-const reference because drawing writes to them: the Under row
// test reads back a colour list that was filled in here.
ChromeDrawLists create_panel(model::EditorSettings& settings, const ChromeState& state = {},
                             scene::TextEditController* edit = nullptr) {
  ChromeDrawLists lists;
  draw_create_2d_tools(lists, state, settings, edit, nullptr);
  return lists;
}

std::string shown(const ChromeDrawLists& lists, std::string_view kind, std::string_view name) {
  const auto t = texts_in(lists, hit(lists, kind, name).rect);
  return t.empty() ? std::string("<none>") : t.front();
}

// ---- the Text row ---------------------------------------------------------------------------------

struct ScopeCase {
  // Becomes the suffix of the generated test name, so it has to be unique in the list and made of
  // letters, digits and underscores.
  const char* name;
  const char* scope;
  // Empty when the row stands for no named object. The content box and the tail targets are
  // expected to carry exactly this name, even when it is empty.
  const char* object;
  const char* type_kind;  // empty: no Type target
  const char* type_name;
  const char* content_kind;
  const char* content_edit;
  const char* rgb_kind;
  const char* rgb_target;
  const char* layers_kind;
  const char* layers_name;
  // Shared by the centre fields and the Points cell. It may differ from the name on the RGB and
  // Layers targets: an unnamed selected row uses "textbox" here but "selected" there.
  const char* centre_name;
  const char* points_kind;
  // Put in front of "tb_font_next" and "round_dec", giving for instance "sel_tb_font_next" for a
  // selected row and plain "tb_font_next" for a create row.
  const char* tail_prefix;
};

class TextRowScopeTest : public SyntheticAtlasTest, public ::testing::WithParamInterface<ScopeCase> {};

// Draws one Text row per scope and checks that its targets carry the kinds and names a click
// handler would need to tell a create default from a selected object. Positions and shown values
// are left to the tests below.
TEST_P(TextRowScopeTest, TargetsFollowTheScope) {
  const ScopeCase& c = GetParam();
  ChromeDrawLists lists;
  draw_textbox_style_row(lists, nullptr, {.row_index = 9, .scope = c.scope, .object_name = c.object});
  // Looks at the first character, so an empty string means that no Type target is expected. The
  // other branch then checks that neither the selected nor the create form of that target was left
  // with an empty name.
  if (*c.type_kind) {
    EXPECT_TRUE(has_hit(lists, c.type_kind, c.type_name));
  } else {
    EXPECT_FALSE(has_hit(lists, "sel_focus_object", ""));
    EXPECT_FALSE(has_hit(lists, "select_tool_textbox", ""));
  }
  const HitTarget& content = hit(lists, c.content_kind, c.object);
  EXPECT_EQ(content.edit_kind, c.content_edit);
  EXPECT_TRUE(has_hit(lists, c.rgb_kind, c.rgb_target));
  // The index of a Layers target carries the layer count. This spec names no layers, and the row
  // still reports 1; the Under row test sees 3 for three layers.
  EXPECT_EQ(hit(lists, c.layers_kind, c.layers_name).index, 1);
  EXPECT_TRUE(has_hit(lists, std::string(c.scope) == "selected" ? "sel_center_edit" : "create_center_edit",
                      c.centre_name));
  EXPECT_TRUE(has_hit(lists, c.points_kind, c.centre_name));
  EXPECT_TRUE(has_hit(lists, std::string(c.tail_prefix) + "tb_font_next", c.object));
  EXPECT_TRUE(has_hit(lists, std::string(c.tail_prefix) + "round_dec", c.object));
}

// The third case fixes how names fall back when a selected row has no object: RGB and Layers say
// "selected", centre and Points say "textbox", and the content and tail targets keep the empty
// name. Code that reads these targets has to expect all three forms.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextRowScopeTest,
    ::testing::Values(ScopeCase{"create", "create", "", "select_tool_textbox", "", "tb_edit_content", "create_tb_text",
                                "tb_open_rgb", "textbox", "tb_open_layers", "create", "textbox", "tb_open_geom", ""},
                      ScopeCase{"selected_named", "selected", "Title", "sel_focus_object", "Title",
                                "sel_tb_edit_content", "sel_tb_text", "sel_tb_open_rgb", "Title", "sel_tb_open_layers",
                                "Title", "Title", "sel_tb_open_geom", "sel_"},
                      ScopeCase{"selected_unnamed", "selected", "", "", "", "sel_tb_edit_content", "sel_tb_text",
                                "sel_tb_open_rgb", "selected", "sel_tb_open_layers", "selected", "textbox",
                                "sel_tb_open_geom", "sel_"}),
    [](const auto& info) { return std::string(info.param.name); });

// Lists the target kinds from the content box to the end of the row, in drawing order, so both a
// missing target and a swapped pair show up. It looks for the unprefixed kind and therefore gives
// an empty list for a selected row.
std::vector<std::string> tail_kinds(const ChromeDrawLists& lists) {
  std::vector<std::string> out;
  bool in_tail = false;
  for (const HitTarget& h : lists.hits) {
    if (h.kind == "tb_edit_content") in_tail = true;
    if (in_tail) out.push_back(h.kind);
  }
  return out;
}

// Turning the border on inserts three stepper pairs, for thickness, width and height, between the
// border toggle and the effect stepper. The same text is used in both rows so that the content
// box, whose width depends on it, can't cause a shift of its own.
TEST_F(SyntheticAtlasTest, TextRowTailWithAndWithoutBorder) {
  ChromeDrawLists plain, boxed;
  draw_textbox_style_row(plain, nullptr, {.row_index = 0, .text = "Hi"});
  draw_textbox_style_row(boxed, nullptr, {.row_index = 0, .text = "Hi", .border = true});
  const std::vector<std::string> head = {"tb_edit_content", "tb_font_prev", "tb_font_next", "tb_size_dec",
                                         "tb_size_inc",     "tb_toggle_bold", "tb_toggle_underline",
                                         "tb_toggle_border"};
  std::vector<std::string> without = head;
  without.insert(without.end(), {"tb_fx_prev", "tb_fx_next"});
  std::vector<std::string> with = head;
  with.insert(with.end(), {"box_th_dec", "box_th_inc", "box_w_dec", "box_w_inc", "box_h_dec", "box_h_inc",
                           "tb_fx_prev", "tb_fx_next"});
  EXPECT_EQ(tail_kinds(plain), without);
  EXPECT_EQ(tail_kinds(boxed), with);
  // The inserted steppers push the effect arrows to the right, while the toggle that causes this
  // must stay put, or it would slip from under the pointer when clicked.
  EXPECT_GT(hit(boxed, "tb_fx_next").rect.x, hit(plain, "tb_fx_next").rect.x);
  EXPECT_EQ(hit(boxed, "tb_toggle_border").rect, hit(plain, "tb_toggle_border").rect);
  // The bracket closes after the effect stepper.
  EXPECT_DOUBLE_EQ(plain.lines.back().p0->x, 1500 + 4);
  // Takes the largest end x over all the lines of the row. The bracket has to reach 12 pixels past
  // the right edge of the last arrow, so a control added after the effect stepper breaks this
  // check.
  double right = 0;
  for (const auto& l : plain.lines) right = std::max(right, l.p1->x);
  EXPECT_DOUBLE_EQ(right, hit(plain, "tb_fx_next").rect.x1() + 12);
}

// One value of the Text row as the box after a stepper or toggle target shows it.
struct TextValueCase {
  const char* name;
  TextRowSpec spec;
  const char* value_after;  // the target kind the value box follows
  // The exact text expected in the box, after rounding, cutting or falling back to a default.
  const char* shown;
  // True when the box is expected in the hot fill, which marks a value that departs from the plain
  // one; false expects the ordinary button fill.
  bool hot;
};

class TextRowValueTest : public SyntheticAtlasTest, public ::testing::WithParamInterface<TextValueCase> {};

// Value boxes have no target of their own here, so the test finds them by geometry: it starts from
// the arrow on the left and looks for the filled rectangle that begins one gap further on.
TEST_P(TextRowValueTest, ShowsAndMarksTheValue) {
  ChromeDrawLists lists;
  draw_textbox_style_row(lists, nullptr, GetParam().spec);
  const Rect after = hit(lists, GetParam().value_after).rect;
  // The value box is the next box packed after the arrow.
  const RowBuilder b(0);
  // Stays at zero width if no rectangle fits, which the assertion after the loop turns into a
  // clear failure before any text or colour is looked up.
  Rect value{};
  for (const auto& e : lists.rectangles) {
    // The comparison is exact, so the value box must start at the arrow's right edge plus the
    // row's gap and share its top. Another gap or a vertical offset in the layout makes the search
    // come up empty.
    if (e.fill && e.corner_0->x == after.x1() + b.gap && e.corner_0->y == after.y) {
      // The width is the distance between the opposite corners 0 and 3; the height is borrowed
      // from the arrow, as both sit in the same row.
      value = Rect{int(e.corner_0->x), int(e.corner_0->y), int(e.corner_3->x - e.corner_0->x), after.h};
    }
  }
  ASSERT_GT(value.w, 0);
  EXPECT_EQ(texts_in(lists, value), (std::vector<std::string>{GetParam().shown}));
  EXPECT_TRUE(same_color(*fill_of(lists, value)->color, GetParam().hot ? model::COL_BUTTON_HOT : model::COL_BUTTON));
}

// The cases fix the limits. A box width of 0.3 counts as automatic, and a set height makes the
// width box hot although it still reads "auto". A border width of 0.2 is raised to 0.5, and 1 is
// the plain value. A font size of 40.7 is cut to 40, not rounded to 41. The effect loses its
// "font-effect-" prefix, and an unknown one reads "none".
INSTANTIATE_TEST_SUITE_P(
    Cases, TextRowValueTest,
    ::testing::Values(
        TextValueCase{"box_width_auto", {.border = true, .box_width = 0.3}, "box_w_dec", "auto", false},
        TextValueCase{"box_width_120", {.border = true, .box_width = 120}, "box_w_dec", "120", true},
        TextValueCase{"box_width_half", {.border = true, .box_width = 120.5}, "box_w_dec", "120.5", true},
        TextValueCase{"height_makes_width_hot", {.border = true, .box_height = 60}, "box_w_dec", "auto", true},
        TextValueCase{"border_width_1", {.border = true, .border_width = 1}, "box_th_dec", "1", false},
        TextValueCase{"border_width_1_5", {.border = true, .border_width = 1.5}, "box_th_dec", "1.5", true},
        TextValueCase{"border_width_0_2", {.border = true, .border_width = 0.2}, "box_th_dec", "0.5", false},
        TextValueCase{"effect_prefixed", {.font_effect = "font-effect-neon"}, "tb_fx_prev", "neon", true},
        TextValueCase{"effect_unknown", {.font_effect = "sparkles"}, "tb_fx_prev", "none", false},
        TextValueCase{"size_cut", {.font_size = 40.7}, "tb_size_dec", "40", false},
        TextValueCase{"font_lower_case", {.font_type = "Cinzel"}, "tb_font_prev", "cinzel", false},
        TextValueCase{"font_empty", {.font_type = ""}, "tb_font_prev", "arial", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The content box grows with its text but only between 140 and 300 pixels: "a" still gets 140 and
// the long string stops at 300.
TEST_F(SyntheticAtlasTest, ContentBoxKeepsWithinItsBoundsAndShowsTextWhenEmpty) {
  // Only the first entry spells out the pair; it fixes the element type of the list, which lets
  // the others be written as plain braces.
  for (auto [text, width] : {std::pair{"", 140}, {"a", 140}, {"ab cd ef gh ij kl mn op qr st uv wx yz", 300}}) {
    ChromeDrawLists lists;
    draw_textbox_style_row(lists, nullptr, {.text = text});
    const HitTarget& h = hit(lists, "tb_edit_content");
    EXPECT_EQ(h.rect.w, width) << text;
    EXPECT_EQ(h.edit_text, *text ? text : "text");
    EXPECT_FALSE(h.bold);
    if (!*text) {
      EXPECT_EQ(texts_in(lists, h.rect), (std::vector<std::string>{"text"}));
    }
  }
}

// Covers the two-way link between the row and a running edit: the row takes its text from the
// session, and drawing writes the box's position back into the session.
TEST_F(SyntheticAtlasTest, EditedContentShowsTheLiveTextAndHoldsTheEditInItsBox) {
  // The callback returns a constant 0.0, so nothing that the controller derives from it can change
  // between runs.
  scene::TextEditController edit([] { return 0.0; });
  // The edit starts with an empty live text, which differs from the stored one on purpose. Its
  // kind and item name match the content box drawn below, and that is what ties the session to
  // this row.
  edit.begin("sel_tb_text", "", {.item_name = "Title"});
  ChromeDrawLists lists;
  draw_textbox_style_row(lists, &edit, {.row_index = 9, .text = "Stored", .scope = "selected", .object_name = "Title"});
  const HitTarget& h = hit(lists, "sel_tb_edit_content", "Title");
  // The target keeps the stored text while the box shows the live one. As the live text is empty,
  // the box falls back to the word "text" instead of showing "Stored".
  EXPECT_EQ(h.edit_text, "Stored");
  EXPECT_EQ(texts_in(lists, h.rect), (std::vector<std::string>{"text"}));
  EXPECT_TRUE(same_color(*fill_of(lists, h.rect)->color, model::COL_BUTTON_HOT));
  // Read only after drawing, because it is the draw call that places the session. Its x and
  // vertical centre must equal the text position in the target, so that the edited text sits where
  // the plain text would.
  const auto& s = *edit.session;
  EXPECT_DOUBLE_EQ(s.x, h.text_x);
  EXPECT_DOUBLE_EQ(*s.anchor_center_y, h.text_y);
  EXPECT_EQ(s.anchor, "center");
  EXPECT_FALSE(s.bold);
}

// ---- where the create rows read their values -------------------------------------------------------

struct SourceCase {
  const char* name;
  void (*set)(model::EditorSettings&);
  const char* kind;
  const char* target;
  const char* shown;
};

class CreateValueSourceTest : public SyntheticAtlasTest, public ::testing::WithParamInterface<SourceCase> {};

// Sets one field, draws the whole create panel and reads the value back from the screen contents,
// so a row that reads the wrong setting is caught as well as a wrong default.
TEST_P(CreateValueSourceTest, MissingOrZeroTakesTheDefault) {
  model::EditorSettings settings;
  GetParam().set(settings);
  const ChromeDrawLists lists = create_panel(settings);
  // A stepper's value is the box between its arrows; a field shows its value in its own box.
  const std::string kind = GetParam().kind;
  const bool stepper = kind.ends_with("_dec");
  std::vector<std::string> values;
  for (const HitTarget* h : hits_of(lists, kind)) {
    // Several rows share a kind and differ only in the name, such as "create_center_edit" for
    // "textbox", "poly" and "grid", so the kind alone wouldn't pick the right row.
    if (h->name != GetParam().target) continue;
    Rect r = h->rect;
    if (stepper) {
      // Cuts the last three letters and puts the other direction in their place: "ul_th_dec"
      // becomes "ul_th_inc".
      const std::string inc = kind.substr(0, kind.size() - 3) + "inc";
      for (const HitTarget* i : hits_of(lists, inc)) {
        // The same pair of arrows can occur in more than one row, as "round_dec" does. Requiring
        // the same top and a larger x keeps a left arrow from being joined to the right arrow of
        // another row; the first match in drawing order is taken.
        if (i->rect.y == r.y && i->rect.x > r.x) {
          // From the right edge of the left arrow to the left edge of the right one, which
          // encloses the value box and the gaps around it.
          r = Rect{h->rect.x1(), r.y, i->rect.x - h->rect.x1(), r.h};
          break;
        }
      }
    }
    // A target without text adds an empty string, so the assertion below fails only when the
    // target itself is absent.
    const auto t = texts_in(lists, r);
    values.push_back(t.empty() ? "" : t[0]);
  }
  ASSERT_FALSE(values.empty());
  // The first match counts: for a centre that is the X field, drawn before Y under the same name,
  // and for the corner radius the first row that shows it.
  EXPECT_EQ(values.front(), GetParam().shown);
}

// Makes a lambda without captures, which converts to the function pointer in the case structs. The
// body may hold several statements split by semicolons, but a comma outside parentheses would be
// taken as a second macro argument.
#define SET(body) [](model::EditorSettings& s) { body; }

INSTANTIATE_TEST_SUITE_P(
    Cases, CreateValueSourceTest,
    ::testing::Values(
        SourceCase{"textbox_x_absent", SET((void)s), "create_center_edit", "textbox", "750"},
        SourceCase{"textbox_x_zero", SET(s.default_textbox_x = 0), "create_center_edit", "textbox", "750"},
        SourceCase{"textbox_x_set", SET(s.default_textbox_x = 321.5), "create_center_edit", "textbox", "321.5"},
        SourceCase{"poly_x_zero", SET(s.default_poly_x = 0), "create_center_edit", "poly", "750"},
        SourceCase{"poly_x_set", SET(s.default_poly_x = 40), "create_center_edit", "poly", "40"},
        SourceCase{"grid_x_absent", SET((void)s), "create_center_edit", "grid", "750"},
        SourceCase{"grid_x_set", SET(s.default_grid_x = 12), "create_center_edit", "grid", "12"},
        SourceCase{"textbox_angle_absent", SET((void)s), "create_angle_edit", "textbox", "0\u00B0"},
        SourceCase{"textbox_angle_set", SET(s.default_textbox_angle = 15), "create_angle_edit", "textbox", "15\u00B0"},
        SourceCase{"tri_angle_zero", SET(s.default_tri_angle = 0), "create_angle_edit", "triangle", "0\u00B0"},
        SourceCase{"tri_angle_set", SET(s.default_tri_angle = 12.5), "create_angle_edit", "triangle", "12.5\u00B0"},
        SourceCase{"rect_angle_set", SET(s.default_rect_angle = 90), "create_angle_edit", "rect", "90\u00B0"},
        SourceCase{"poly_angle_set", SET(s.default_poly_angle = 7), "create_angle_edit", "poly", "7\u00B0"},
        SourceCase{"grid_angle_set", SET(s.default_grid_angle = 8), "create_angle_edit", "grid", "8\u00B0"},
        SourceCase{"underline_width_zero", SET(s.default_underline_width = 0), "ul_th_dec", "", "2"},
        SourceCase{"line_thickness_cut", SET(s.default_line_thickness = 3.9), "line_thick_dec", "", "3"},
        SourceCase{"line_thickness_floor_1", SET(s.default_line_thickness = 0.2), "line_thick_dec", "", "1"},
        SourceCase{"corner_radius_shared", SET(s.default_corner_radius = 2.5), "round_dec", "", "2.5"},
        SourceCase{"tri_width", SET(s.default_tri_width = 4), "tri_width_dec", "", "4"},
        SourceCase{"rect_stroke", SET(s.default_rect_width = 3.5), "rect_stroke_dec", "", "3.5"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every session-only create value the rows show, absent, zero and set: absent and zero both give the
// default.
struct OptionalCase {
  const char* name;
  // A pointer to the member, so that one test body can set whichever optional field the case
  // names.
  std::optional<double> model::EditorSettings::*field;
  const char* kind;
  const char* target;
  int nth;  // 0: the X field (or the only one), 1: the Y field
  const char* fallback;
  const char* unit;
};

class OptionalValueTest : public SyntheticAtlasTest, public ::testing::WithParamInterface<OptionalCase> {};

// Compares three states of the same field. A stored 0.0 is a value to the optional but not to the
// panel, and has to look the same as no value; 37 then proves that the field really feeds the box
// being read.
TEST_P(OptionalValueTest, AbsentOrZeroTakesTheDefault) {
  const OptionalCase& c = GetParam();
  // Starts from fresh settings on every call, so a value from the previous state can't leak into
  // the next one.
  auto shown_for = [&](std::optional<double> v) {
    model::EditorSettings settings;
    settings.*c.field = v;
    const ChromeDrawLists lists = create_panel(settings);
    std::vector<std::string> values;
    for (const HitTarget* h : hits_of(lists, c.kind)) {
      if (h->name == c.target) values.push_back(texts_in(lists, h->rect).at(0));
    }
    // The two centre fields have the same kind and name and differ only in drawing order, so the
    // position in the list selects X or Y. A missing field makes the bounds-checked access throw,
    // which fails the test.
    return values.at(c.nth);
  };
  EXPECT_EQ(shown_for(std::nullopt), std::string(c.fallback) + c.unit);
  EXPECT_EQ(shown_for(0.0), std::string(c.fallback) + c.unit);
  EXPECT_EQ(shown_for(37.0), std::string("37") + c.unit);
}

using S = model::EditorSettings;

INSTANTIATE_TEST_SUITE_P(
    Cases, OptionalValueTest,
    ::testing::Values(OptionalCase{"textbox_x", &S::default_textbox_x, "create_center_edit", "textbox", 0, "750", ""},
                      OptionalCase{"textbox_y", &S::default_textbox_y, "create_center_edit", "textbox", 1, "750", ""},
                      OptionalCase{"poly_x", &S::default_poly_x, "create_center_edit", "poly", 0, "750", ""},
                      OptionalCase{"poly_y", &S::default_poly_y, "create_center_edit", "poly", 1, "750", ""},
                      OptionalCase{"grid_x", &S::default_grid_x, "create_center_edit", "grid", 0, "750", ""},
                      OptionalCase{"grid_y", &S::default_grid_y, "create_center_edit", "grid", 1, "750", ""},
                      OptionalCase{"textbox_angle", &S::default_textbox_angle, "create_angle_edit", "textbox", 0, "0", "\u00B0"},
                      OptionalCase{"poly_angle", &S::default_poly_angle, "create_angle_edit", "poly", 0, "0", "\u00B0"},
                      OptionalCase{"grid_angle", &S::default_grid_angle, "create_angle_edit", "grid", 0, "0", "\u00B0"},
                      OptionalCase{"tri_angle", &S::default_tri_angle, "create_angle_edit", "triangle", 0, "0", "\u00B0"},
                      OptionalCase{"rect_angle", &S::default_rect_angle, "create_angle_edit", "rect", 0, "0", "\u00B0"}),
    [](const auto& info) { return std::string(info.param.name); });

struct CentreCase {
  const char* name;
  // Gets the state as well as the settings, because a line that is being placed keeps its start
  // point in the state.
  void (*set)(model::EditorSettings&, ChromeState&);
  const char* target;
  const char* x;
  const char* y;
};

class CreateCentreTest : public SyntheticAtlasTest, public ::testing::WithParamInterface<CentreCase> {};

TEST_P(CreateCentreTest, CentreOfTheDefaultShape) {
  model::EditorSettings settings;
  ChromeState state;
  GetParam().set(settings, state);
  const ChromeDrawLists lists = create_panel(settings, state);
  const auto centre = hits_of(lists, "create_center_edit");
  std::vector<std::string> got;
  for (const HitTarget* h : centre) {
    // Uses the text offered for editing, not the drawn one, so this checks the number a user would
    // start to edit.
    if (h->name == GetParam().target) got.push_back(h->edit_text);
  }
  // Comparing the whole list also demands exactly two fields for the shape, X first and then Y.
  EXPECT_EQ(got, (std::vector<std::string>{GetParam().x, GetParam().y}));
}

// The centre is worked out from the shape's points. For the line, the start (100, 200) comes from
// the placement in progress and the end (200, 100) from the settings, giving (150, 150). The
// triangle and the rectangle use untouched settings and so fix the centres of the default shapes.
INSTANTIATE_TEST_SUITE_P(
    Cases, CreateCentreTest,
    ::testing::Values(CentreCase{"line_being_placed",
                                 [](model::EditorSettings& s, ChromeState& st) {
                                   st.line_place_start = std::array<double, 2>{100, 200};
                                   s.default_line_x1 = 200;
                                   s.default_line_y1 = 100;
                                 },
                                 "line", "150", "150"},
                      CentreCase{"triangle", [](model::EditorSettings&, ChromeState&) {}, "triangle", "500", "450"},
                      CentreCase{"rect", [](model::EditorSettings&, ChromeState&) {}, "rect", "500", "500"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- create versus selected targets of the shape rows ----------------------------------------------

struct TargetCase {
  const char* name;
  int shape;  // 0 line, 1 triangle, 2 rect
  const char* scope;
  const char* object;
  // Complete and in drawing order: an extra, missing or moved target makes the comparison fail.
  // Repeats that follow each other are written once.
  std::vector<std::pair<std::string, std::string>> targets;  // kind, name
};

class ShapeTargetTest : public SyntheticAtlasTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(ShapeTargetTest, KindsAndNamesByScope) {
  const TargetCase& c = GetParam();
  // One flag drives both switches in the spec: a selected row has a hot Type box, and a create row
  // is the one whose Type box picks a tool.
  const bool selected = std::string(c.scope) == "selected";
  const ShapeRowSpec spec{.row_index = 9, .type_hot = selected, .selectable_tool = !selected, .scope = c.scope,
                          .object_name = c.object, .center = Point{1, 2}};
  ChromeDrawLists lists;
  if (c.shape == 0) draw_line_style_row(lists, nullptr, spec);
  if (c.shape == 1) draw_triangle_style_row(lists, nullptr, spec);
  if (c.shape == 2) draw_rectangle_style_row(lists, nullptr, spec);
  std::vector<std::pair<std::string, std::string>> got;
  for (const HitTarget& h : lists.hits) {
    // Merges neighbours with the same kind and name. The X and Y centre fields are such a pair, so
    // "create_center_edit" for "line" appears once in the expected list. A target that comes back
    // after a different one is still listed again.
    if (got.empty() || got.back() != std::pair{h.kind, h.name}) got.emplace_back(h.kind, h.name);
  }
  EXPECT_EQ(got, c.targets);
}

using P = std::pair<std::string, std::string>;

// Without an object name the three shapes don't agree. The line's RGB cell says "selected", while
// the triangle's and the rectangle's give the shape, and the stepper arrows keep an empty name.
// The "sel_focus_object" target appears only for the named row. The line has no fill toggle and no
// Layers target.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeTargetTest,
    ::testing::Values(
        TargetCase{"line_create", 0, "create", "",
                   {P{"select_tool", "line"}, P{"tb_open_rgb", "line"}, P{"line_thick_dec", ""},
                    P{"line_thick_inc", ""}, P{"round_dec", ""}, P{"round_inc", ""}, P{"create_center_edit", "line"},
                    P{"line_open_geom", "line"}, P{"create_angle_edit", "line"}}},
        TargetCase{"line_selected_unnamed", 0, "selected", "",
                   {P{"sel_tb_open_rgb", "selected"}, P{"sel_line_thick_dec", ""}, P{"sel_line_thick_inc", ""},
                    P{"sel_round_dec", ""}, P{"sel_round_inc", ""}, P{"sel_center_edit", "line"},
                    P{"sel_line_open_geom", "selected"}, P{"sel_angle_edit", "line"}}},
        TargetCase{"triangle_create", 1, "create", "",
                   {P{"select_tool", "triangle"}, P{"tri_toggle_fill", "triangle"}, P{"tb_open_rgb", "triangle"},
                    P{"tri_width_dec", ""}, P{"tri_width_inc", ""}, P{"round_dec", ""}, P{"round_inc", ""},
                    P{"tri_open_layers", "triangle"}, P{"create_center_edit", "triangle"},
                    P{"tri_open_geom", "triangle"}, P{"create_angle_edit", "triangle"}}},
        TargetCase{"triangle_selected_named", 1, "selected", "Tri 1",
                   {P{"sel_focus_object", "Tri 1"}, P{"sel_tri_toggle_fill", "Tri 1"}, P{"sel_tb_open_rgb", "Tri 1"},
                    P{"sel_tri_width_dec", "Tri 1"}, P{"sel_tri_width_inc", "Tri 1"}, P{"sel_round_dec", "Tri 1"},
                    P{"sel_round_inc", "Tri 1"}, P{"sel_tri_open_layers", "Tri 1"}, P{"sel_center_edit", "Tri 1"},
                    P{"sel_tri_open_geom", "Tri 1"}, P{"sel_angle_edit", "Tri 1"}}},
        TargetCase{"triangle_selected_unnamed", 1, "selected", "",
                   {P{"sel_tri_toggle_fill", "selected"}, P{"sel_tb_open_rgb", "triangle"}, P{"sel_tri_width_dec", ""},
                    P{"sel_tri_width_inc", ""}, P{"sel_round_dec", ""}, P{"sel_round_inc", ""},
                    P{"sel_tri_open_layers", "selected"}, P{"sel_center_edit", "triangle"},
                    P{"sel_tri_open_geom", "selected"}, P{"sel_angle_edit", "triangle"}}},
        TargetCase{"rect_create", 2, "create", "",
                   {P{"select_tool", "rectangle"}, P{"rect_toggle_fill", "rect"}, P{"tb_open_rgb", "rect"},
                    P{"rect_stroke_dec", ""}, P{"rect_stroke_inc", ""}, P{"round_dec", ""}, P{"round_inc", ""},
                    P{"rect_open_layers", "rect"}, P{"create_center_edit", "rect"}, P{"rect_open_geom", "rect"},
                    P{"create_angle_edit", "rect"}}},
        TargetCase{"rect_selected_unnamed", 2, "selected", "",
                   {P{"sel_rect_toggle_fill", "selected"}, P{"sel_tb_open_rgb", "rect"}, P{"sel_rect_stroke_dec", ""},
                    P{"sel_rect_stroke_inc", ""}, P{"sel_round_dec", ""}, P{"sel_round_inc", ""},
                    P{"sel_rect_open_layers", "selected"}, P{"sel_center_edit", "rect"},
                    P{"sel_rect_open_geom", "selected"}, P{"sel_angle_edit", "rect"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Under, Polygon, Rotate and Move ----------------------------------------------------------------

TEST_F(SyntheticAtlasTest, UnderRowIsDrawnDimWhileUnderliningIsOff) {
  model::EditorSettings settings;
  // Three layers are asked for without giving any colours, so drawing has to fill the colour list
  // up to the count.
  settings.default_underline_layers = 3;
  const ChromeDrawLists lists = create_panel(settings);
  const RowBuilder b(1);
  // Computes the Type box of row 1 from the grid, which is where the Under label must be found.
  // The pointer check that follows stops the test before a missing label is read.
  const Rect type_box = b.column_box(b.grid->x_type, b.grid->type_w);
  const ChromeText* t = text_in(lists, type_box);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->text, "Under");
  EXPECT_TRUE(same_color(t->options.color, model::COL_DIM));
  EXPECT_EQ(hit(lists, "ul_open_layers", "create").index, 3);
  EXPECT_EQ(settings.default_underline_layer_colors.size(), 3u);  // normalised by drawing
  // Seven rows with an X and a Y field each make 14; a new create row with a centre raises this
  // number by two.
  EXPECT_EQ(hits_of(lists, "create_center_edit").size(), 14u);  // text, under, line, tri, rect, poly, grid
  EXPECT_EQ(shown(lists, "create_angle_edit", "underline"), "0\u00B0");
}

struct PolyCase {
  const char* name;
  int layers;
  const char* shown;
};

class PolygonLayersTest : public SyntheticAtlasTest, public ::testing::WithParamInterface<PolyCase> {};

// A count outside the range is drawn at the nearest limit: 9 shows as 6 and 0 as 1, while 3 passes
// unchanged.
TEST_P(PolygonLayersTest, CountIsKeptWithinOneToSix) {
  model::EditorSettings settings;
  settings.default_poly_layers = GetParam().layers;
  const ChromeDrawLists lists = create_panel(settings);
  const auto boxes = hits_of(lists, "poly_open_geom");
  ASSERT_EQ(boxes.size(), 2u);  // the Layers box and the Points cell
  // Relies on drawing order, as both targets share one kind: the Layers box comes first and the
  // Points cell second.
  EXPECT_EQ(texts_in(lists, boxes[0]->rect), (std::vector<std::string>{GetParam().shown}));
}

INSTANTIATE_TEST_SUITE_P(Cases, PolygonLayersTest,
                         ::testing::Values(PolyCase{"nine", 9, "6"}, PolyCase{"zero", 0, "1"}, PolyCase{"three", 3, "3"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StepSourceCase {
  const char* name;
  void (*set)(model::EditorSettings&);
  const char* kind;
  const char* shown;
  // The bare number, without the degree sign that the rotate fields add when shown.
  const char* edit_text;
};

class StepFieldTest : public SyntheticAtlasTest, public ::testing::WithParamInterface<StepSourceCase> {};

// Checks the shown and the editable form of each amount together, since for rotation they differ
// by the unit.
TEST_P(StepFieldTest, AmountsAndTheirDefaults) {
  model::EditorSettings settings;
  GetParam().set(settings);
  const ChromeDrawLists lists = create_panel(settings);
  const auto h = hits_of(lists, GetParam().kind);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(texts_in(lists, h[0]->rect), (std::vector<std::string>{GetParam().shown}));
  EXPECT_EQ(h[0]->edit_text, GetParam().edit_text);
}

// A rotation amount shows without its sign, so -45 gives 45 in both fields, and one as small as
// 1e-12 counts as zero and gives 30. A move amount of zero falls back to the older axis value (7
// gives 7, 0.5 is raised to 1) and then to 5. A negative amount doesn't fall back: -3 shows as 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, StepFieldTest,
    ::testing::Values(
        StepSourceCase{"rotate_negative_add", SET(s.default_rotate_delta = -45), "rotate_edit_plus", "45\u00B0", "45"},
        StepSourceCase{"rotate_negative_sub", SET(s.default_rotate_delta = -45), "rotate_edit_minus", "45\u00B0", "45"},
        StepSourceCase{"rotate_zero", SET(s.default_rotate_delta = 0), "rotate_edit_plus", "30\u00B0", "30"},
        StepSourceCase{"rotate_tiny", SET(s.default_rotate_delta = 1e-12), "rotate_edit_minus", "30\u00B0", "30"},
        StepSourceCase{"move_up_zero_takes_dy", SET(s.default_move_up = 0; s.default_move_dy = 7), "move_edit_up", "7", "7"},
        StepSourceCase{"move_up_zero_dy_zero", SET(s.default_move_up = 0; s.default_move_dy = 0), "move_edit_up", "5", "5"},
        StepSourceCase{"move_left_half_dx", SET(s.default_move_left = 0; s.default_move_dx = 0.5), "move_edit_left", "1", "1"},
        StepSourceCase{"move_right_negative", SET(s.default_move_right = -3), "move_edit_right", "0", "0"},
        StepSourceCase{"move_down_set", SET(s.default_move_down = 2.5), "move_edit_down", "2.5", "2.5"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SyntheticAtlasTest, RotateAndMoveChipsLineUpWithTheTypeColumn) {
  model::EditorSettings settings;
  const ChromeDrawLists lists = create_panel(settings);
  const CreateGrid g = get_create_grid();
  for (const char* tool : {"rotate", "move", "line"}) {
    const Rect r = hit(lists, "select_tool", tool).rect;
    EXPECT_EQ(r.x, g.x_type) << tool;
    EXPECT_EQ(r.w, g.type_w) << tool;
  }
  // Rows start at y 94 and are 48 apart, so row 7 has its top at 430.
  EXPECT_EQ(hit(lists, "select_tool", "rotate").rect.y, 94 + 48 * 7);
  const HitTarget& plus = hit(lists, "rotate_edit_plus", "plus");
  EXPECT_EQ(plus.edit_kind, "create_rotate_plus");
  EXPECT_EQ(hit(lists, "move_edit_right", "right").edit_kind, "create_move_right");
  // Each field has its label above it.
  bool labelled = false;
  for (const auto& t : lists.texts) {
    // Matches the exact word and a text position 15 above the field's top. Only the vertical
    // position is compared, so the label's x isn't covered here.
    if (t.text == "Subtract" && t.options.position.y == hit(lists, "rotate_edit_minus", "minus").rect.y - 15) labelled = true;
  }
  EXPECT_TRUE(labelled);
}

// Combines two independent states in one drawing: an armed tool, which colours its chip, and a
// running edit, which replaces the number in one Move field.
TEST_F(SyntheticAtlasTest, ArmedToolChipIsHotAndEditedStepShowsItsLiveText) {
  model::EditorSettings settings;
  ChromeState state;
  state.selected_tool = "grid";
  scene::TextEditController edit([] { return 0.0; });
  // The item name is arbitrary on purpose. A step field recognises its edit by the kind alone,
  // unlike the content box of a selected row, whose edit is begun with the object's name.
  edit.begin("create_move_up", "12", {.item_name = "whatever"});
  const ChromeDrawLists lists = create_panel(settings, state, &edit);
  const Rect chip = hit(lists, "select_tool", "grid").rect;
  EXPECT_TRUE(same_color(*fill_of(lists, chip)->color, model::COL_BUTTON_HOT));
  EXPECT_TRUE(same_color(text_in(lists, chip)->options.color, model::COL_ACCENT));
  EXPECT_TRUE(same_color(*fill_of(lists, hit(lists, "select_tool", "line").rect)->color, model::COL_BUTTON));
  const Rect up = hit(lists, "move_edit_up", "up").rect;
  EXPECT_EQ(texts_in(lists, up), (std::vector<std::string>{"12"}));
  // Drawing has moved the session to the middle of the field, so this has to be read after the
  // panel is built.
  EXPECT_DOUBLE_EQ(edit.session->x, up.x + up.w / 2.0);
}

TEST_F(SyntheticAtlasTest, WithoutAModelThePanelEndsAfterTheMoveRow) {
  model::EditorSettings settings;
  const ChromeDrawLists lists = create_panel(settings);
  // Row 9 is the first one below the Move row, so a target that starts there or lower would belong
  // to the part that needs a model.
  const int row9 = model::create_tool_row_origin(9).y;
  for (const HitTarget& h : lists.hits) EXPECT_LT(h.rect.y, row9) << h.kind;
}

}  // namespace
}  // namespace morlo::chrome

namespace morlo::chrome {
namespace {

// Writes a small registry file below the given engine folder and stamps it with a chosen time. Two
// writes in one test can fall so close together that their natural times match; explicit times
// keep them apart for a reader that compares them.
void write_registry(const std::filesystem::path& engine_dir, const std::string& fonts_json,
                    std::filesystem::file_time_type when) {
  const auto path = engine_dir / "assets" / "fonts" / "google_fonts_registry.json";
  std::filesystem::create_directories(path.parent_path());
  // The stream is a temporary and closes at the end of this statement. The time has to be set
  // after that, since a later flush would replace it with the current one.
  std::ofstream(path) << "{\"fonts\": " << fonts_json << "}";
  std::filesystem::last_write_time(path, when);
}

// The font list is worked out once and then held for the process, so the font arrows keep cycling
// through the same names during a run. Only the reset call drops the held list.
TEST(FontChoicesTest, FirstAnswerStaysForTheRunEvenWhenFontsAreInstalledLater) {
  morlo::testing::TempDir dir;
  engine::set_font_folders({.engine_dir = dir.path(), .system_dirs = {}});
  detail::reset_chrome_process_state();
  // An hour back leaves room for the later stamps of 5 and 10 minutes more, which are newer than
  // this one and still in the past.
  const auto t0 = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  write_registry(dir.path(), R"({"lato": {"regular": "Lato.ttf"}, "abel": {"regular": "Abel.ttf"}})", t0);
  // The file names "lato" first, so this also fixes that the list comes out sorted.
  EXPECT_EQ(detail::font_choices(), (std::vector<std::string>{"abel", "lato"}));
  write_registry(dir.path(), R"({"zilla": {"regular": "Z.ttf"}, "cinzel": {"regular": "C.ttf"}})", t0 + std::chrono::minutes(5));
  // Rules out the trivial explanation: the engine does see the new file by now, so an unchanged
  // answer on the next line must come from the held list and not from a stale registry.
  ASSERT_EQ(engine::load_google_fonts_registry().count("zilla"), 1u);  // the registry was read again
  EXPECT_EQ(detail::font_choices(), (std::vector<std::string>{"abel", "lato"}));

  // Without any imported font the cycle is the one fallback font, and that answer stays too.
  engine::set_font_folders({.engine_dir = dir.path(), .system_dirs = {}});
  detail::reset_chrome_process_state();
  // Replaces the two fonts of the previous step with none. If the old entries were still in use,
  // the answer would hold "zilla" as well as "cinzel".
  write_registry(dir.path(), "{}", t0 + std::chrono::minutes(10));
  EXPECT_EQ(detail::font_choices(), (std::vector<std::string>{"cinzel"}));
  // Font folders and the held list belong to the whole process. Both are put back before the
  // temporary folder goes away, so that later tests don't look for fonts in it.
  engine::reset_font_folders();
  detail::reset_chrome_process_state();
}

}  // namespace
}  // namespace morlo::chrome

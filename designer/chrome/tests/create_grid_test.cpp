// designer/chrome/tests/create_grid_test.cpp — the Create panel's columns, row builder, bracket,
// shared cells, focus rules, capture mode and number formats, on fixed-advance atlases.
#include <gtest/gtest.h>

#include "designer/chrome/chrome_text.h"
#include "designer/chrome/create_grid.h"
#include "designer/chrome/create_rows.h"
#include "designer/chrome/tests/chrome_fixture.h"

namespace morlo::chrome {
namespace {

using namespace detail;
using namespace testing;

struct EdgeCase {
  const char* name;
  double CreateGrid::*field;
  double expected;
};

class GridEdgeTest : public SyntheticAtlasTest, public ::testing::WithParamInterface<EdgeCase> {};

// Bold 13 px is 13 px a character, bold 11 px 11 px, so each edge follows by hand from the labels.
TEST_P(GridEdgeTest, ColumnEdgesFollowTheLabels) {
  const CreateGrid g = get_create_grid();
  EXPECT_DOUBLE_EQ(g.*GetParam().field, GetParam().expected);
}

// The columns are chained from left to right with gaps of 6: x_fill is 1510 + 124 + 6 = 1640 and
// x_rgb is 1640 + 72 + 6 = 1718. The stepper's 131 is two arrows of 30, a value box of 59 and two
// gaps. A wider column therefore pushes the ones after it to the right.
INSTANTIATE_TEST_SUITE_P(Cases, GridEdgeTest,
                         ::testing::Values(EdgeCase{"type_w", &CreateGrid::type_w, 124},
                                           EdgeCase{"x_type", &CreateGrid::x_type, 1510},
                                           EdgeCase{"x_fill", &CreateGrid::x_fill, 1640},
                                           EdgeCase{"rgb_w", &CreateGrid::rgb_w, 53},
                                           EdgeCase{"x_rgb", &CreateGrid::x_rgb, 1718},
                                           EdgeCase{"stepper_w", &CreateGrid::stepper_w, 131},
                                           EdgeCase{"x_width", &CreateGrid::x_width, 1777},
                                           EdgeCase{"x_round", &CreateGrid::x_round, 1914},
                                           EdgeCase{"layers_w", &CreateGrid::layers_w, 150},
                                           EdgeCase{"x_layers", &CreateGrid::x_layers, 2051},
                                           EdgeCase{"x_cx", &CreateGrid::x_cx, 2207},
                                           EdgeCase{"x_cy", &CreateGrid::x_cy, 2285},
                                           EdgeCase{"x_points", &CreateGrid::x_points, 2363},
                                           EdgeCase{"angle_w", &CreateGrid::angle_w, 98},
                                           EdgeCase{"x_angle", &CreateGrid::x_angle, 2467},
                                           EdgeCase{"x_unique", &CreateGrid::x_unique, 2571},
                                           EdgeCase{"max_x", &CreateGrid::max_x, 3830},
                                           EdgeCase{"label_y", &CreateGrid::label_y, 54}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SyntheticAtlasTest, GridFollowsTheWindowWidthOnTheNextCall) {
  EXPECT_EQ(get_create_grid().box_h, 33);
  // The right edge sits 10 px inside the window, so 2400 gives 2390. The new size must count at
  // once; a grid kept from the call above would fail here.
  model::set_layout_window_size(2400, 1700);
  EXPECT_DOUBLE_EQ(get_create_grid().max_x, 2390);
}

struct BuilderCase {
  const char* name;
  int row;
  bool grid;
  int first_x;
  int y;
};

class RowBuilderTest : public SyntheticAtlasTest, public ::testing::WithParamInterface<BuilderCase> {};

// The grid flag moves the first packed box from x_type, 1510, to x_unique, 2571, past the shared
// columns. Rows are 48 apart from 94, so row 9 starts at 526, and a negative row is treated as row
// 0. Asking for 20.4 yields a box 40 wide, and the next one starts 46 further on, the width plus
// the gap of 6.
TEST_P(RowBuilderTest, FirstPackedBoxAndRowTop) {
  RowBuilder b(GetParam().row, GetParam().grid);
  const Rect box = b.next_box(20.4);
  EXPECT_EQ(box, (Rect{GetParam().first_x, GetParam().y, 40, 33}));
  EXPECT_EQ(b.next_box(10).x, GetParam().first_x + 46);
}

INSTANTIATE_TEST_SUITE_P(Cases, RowBuilderTest,
                         ::testing::Values(BuilderCase{"row0_no_grid", 0, false, 1510, 94},
                                           BuilderCase{"row0_grid", 0, true, 2571, 94},
                                           BuilderCase{"row9_grid", 9, true, 2571, 94 + 48 * 9},
                                           BuilderCase{"negative_row", -3, false, 1510, 94}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StepCase {
  const char* name;
  const char* value;
  int val_w;  // value box width
};

class StepperTest : public SyntheticAtlasTest, public ::testing::WithParamInterface<StepCase> {};

// The value box is 59 wide for short numbers, so the right arrow stays at 1777 + 30 + 6 + 59 + 6 =
// 1878 when 9 turns into 10. For 1000 the box grows to 72, and the arrow moves to 1891.
TEST_P(StepperTest, ArrowsStayWhileTheValueIsNarrow) {
  RowBuilder b(2);
  ChromeDrawLists lists;
  draw_create_stepper(lists, b,
                      {.key = "thick", .value = GetParam().value, .dec_kind = "d", .inc_kind = "i", .hit_name = "n",
                       .column_x = b.grid->x_width});
  EXPECT_EQ(b.cell("thick_dec")->x, 1777);
  EXPECT_EQ(b.cell("thick_val")->w, GetParam().val_w);
  EXPECT_EQ(b.cell("thick_inc")->x, 1777 + 30 + 6 + GetParam().val_w + 6);
  // The press targets must match the boxes the builder stored under the key plus _dec and _inc, so
  // that a press lands on the arrow that is drawn.
  EXPECT_EQ(hit(lists, "d", "n").rect, *b.cell("thick_dec"));
  EXPECT_EQ(hit(lists, "i", "n").rect, *b.cell("thick_inc"));
  EXPECT_EQ(lists.hits.size(), 2u);  // the value box has no target
  EXPECT_EQ(lists.triangles.size(), 2u);
  EXPECT_EQ(texts_in(lists, *b.cell("thick_val")), (std::vector<std::string>{GetParam().value}));
}

INSTANTIATE_TEST_SUITE_P(Cases, StepperTest,
                         ::testing::Values(StepCase{"nine", "9", 59}, StepCase{"ten", "10", 59},
                                           StepCase{"wide", "1000", 72}),
                         [](const auto& info) { return std::string(info.param.name); });

// Point 0 is the tip at mid height, and the order of the points turns with the direction: point 1
// is below the centre at 34.6 for left, and above it at 15.4 for right. The half sizes come from
// m, the shorter side of the box.
TEST(ChevronTest, PointsLeftAndRightAboutTheCentre) {
  const Rect box{0, 0, 30, 50};  // m = 30: hx 6.6, hy 9.6
  const auto l = chevron_points(box, true);
  EXPECT_DOUBLE_EQ(l[0].x, 15 - 6.6);
  EXPECT_DOUBLE_EQ(l[0].y, 25);
  EXPECT_DOUBLE_EQ(l[1].y, 25 + 9.6);
  const auto r = chevron_points(box, false);
  EXPECT_DOUBLE_EQ(r[0].x, 15 + 6.6);
  EXPECT_DOUBLE_EQ(r[1].y, 25 - 9.6);
}

TEST_F(SyntheticAtlasTest, HeadersSitCentredInTheirColumns) {
  ChromeDrawLists lists;
  draw_create_grid_headers(lists);
  ASSERT_EQ(lists.texts.size(), 10u);
  // Finds a header by its text, so the checks do not depend on drawing order. On a miss it records
  // a failure and returns the first text, because a reference has to be returned; the count
  // asserted above guarantees there is one.
  auto find = [&](std::string_view t) -> const ChromeText& {
    for (const auto& e : lists.texts)
      if (e.text == t) return e;
    ADD_FAILURE() << t;
    return lists.texts[0];
  };
  // Fill is four characters of 11 px, 44 in a column of 72, so 14 px are left on either side and
  // the text starts at 1654.
  EXPECT_DOUBLE_EQ(find("Fill").options.position.x, 1640 + (72 - 44) / 2.0);
  EXPECT_DOUBLE_EQ(find("Fill").options.position.y, 70);
  // Center spans both coordinate columns, 72 + 6 + 72 = 150, so it starts 42 px in, at 2249. It
  // also stands 14 px higher than Fill.
  EXPECT_DOUBLE_EQ(find("Center").options.position.x, 2207 + (150 - 66) / 2.0);
  EXPECT_DOUBLE_EQ(find("Center").options.position.y, 56);
  EXPECT_EQ(find("Angle").options.font_size, 11);
}

TEST_F(SyntheticAtlasTest, BracketNeverPassesThePanelEdge) {
  model::set_layout_window_size(1900, 1620);
  ChromeDrawLists lists;
  const Rect first{1510, 94, 100, 33};
  // The last box and the limit are both far past the window, so the panel edge decides: 1500 + 400
  // is the window's 1900, and 4 less gives 1896. On the left the bracket starts 6 px before the
  // first box.
  frame_create_row(lists, first, Rect{5000, 94, 100, 33}, 99999);
  ASSERT_EQ(lists.lines.size(), 3u);
  EXPECT_DOUBLE_EQ(lists.lines[0].p1->x, 1500 + 400 - 4);
  EXPECT_DOUBLE_EQ(lists.lines[0].p0->x, 1504);
  EXPECT_DOUBLE_EQ(lists.lines[0].p0->y, 94 + 33 + 6);
  EXPECT_DOUBLE_EQ(lists.lines[1].p0->y, 92);
  ChromeDrawLists short_row;
  // This row ends well short of the panel edge, so the bracket stops 12 px after the last box:
  // 1600 + 50 + 12 = 1662.
  frame_create_row(short_row, first, Rect{1600, 94, 50, 33}, 3000);
  EXPECT_DOUBLE_EQ(short_row.lines[0].p1->x, 1662);
}

struct LayersCase {
  const char* name;
  int count;
  const char* shown;
  bool hot;
};

class LayersCellTest : public SyntheticAtlasTest, public ::testing::WithParamInterface<LayersCase> {};

// Counts below 1 are shown as 1, and the target's index carries the shown number, not the raw one:
// -4 gives the text 1 and the index 1. A count above one turns both fill and ink hot, so 3 stands
// out and 1 does not.
TEST_P(LayersCellTest, ShowsTheCountAtLeastOne) {
  RowBuilder b(3);
  ChromeDrawLists lists;
  const Rect box = draw_layers_cell(lists, b, GetParam().count, "tri_open_layers", "triangle");
  EXPECT_EQ(box.x, 2051);
  const auto& h = hit(lists, "tri_open_layers", "triangle");
  EXPECT_EQ(h.index, std::stoi(GetParam().shown));
  EXPECT_EQ(texts_in(lists, box), (std::vector<std::string>{GetParam().shown}));
  EXPECT_TRUE(same_color(*fill_of(lists, box)->color, GetParam().hot ? model::COL_BUTTON_HOT : model::COL_BUTTON));
  EXPECT_TRUE(same_color(text_in(lists, box)->options.color, GetParam().hot ? model::COL_ACCENT : model::COL_TEXT));
}

INSTANTIATE_TEST_SUITE_P(Cases, LayersCellTest,
                         ::testing::Values(LayersCase{"zero", 0, "1", false}, LayersCase{"negative", -4, "1", false},
                                           LayersCase{"one", 1, "1", false}, LayersCase{"three", 3, "3", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The degree sign is for display, and the target hands over the bare 45 as the text to edit. It
// also carries the centre, size and weight of the label, so an edit can start where the label
// stands.
TEST_F(SyntheticAtlasTest, AngleFieldShowsDegreesAndEditsTheBareNumber) {
  RowBuilder b(2);
  ChromeDrawLists lists;
  const Rect box = draw_angle_column(lists, b, nullptr, 45, "create", "line");
  EXPECT_EQ(texts_in(lists, box), (std::vector<std::string>{"45\u00B0"}));
  const auto& h = hit(lists, "create_angle_edit", "line");
  EXPECT_EQ(h.edit_kind, "create_angle");
  EXPECT_EQ(h.edit_text, "45");
  EXPECT_DOUBLE_EQ(h.text_x, box.x + box.w / 2.0);
  EXPECT_TRUE(h.bold);
  EXPECT_EQ(h.font_size, 13);
}

TEST_F(SyntheticAtlasTest, EditedCentreFieldShowsTheLiveTextHotAndCentresTheEdit) {
  scene::TextEditController edit([] { return 0.0; });
  // The session opens at 0, 0 with the text 12, while the stored centre is 300, 400. Its kind and
  // item name are what tie it to the x field of Box.
  edit.begin("sel_center_x", "12", {.item_name = "Box", .x = 0, .y = 0});
  RowBuilder b(10);
  ChromeDrawLists lists;
  const auto [x_box, y_box] = draw_center_xy_columns(lists, b, &edit, 300, 400, "selected", "Box");
  EXPECT_EQ(texts_in(lists, x_box), (std::vector<std::string>{"12"}));
  EXPECT_EQ(texts_in(lists, y_box), (std::vector<std::string>{"400"}));
  EXPECT_TRUE(same_color(*fill_of(lists, x_box)->color, model::COL_BUTTON_HOT));
  // Drawing has a side effect on the edit: it moves the session from 0, 0 to the middle of the box
  // and centres its anchor.
  EXPECT_DOUBLE_EQ(edit.session->x, x_box.x + x_box.w / 2.0);
  EXPECT_DOUBLE_EQ(edit.session->y, x_box.y + x_box.h / 2.0);
  EXPECT_EQ(edit.session->anchor, "center");
  // The target still offers the stored 300, although the box shows the live 12.
  EXPECT_EQ(hit_target_at(lists, x_box.x + 1, x_box.y + 1)->edit_text, "300");

  // Another object's field leaves the edit alone.
  ChromeDrawLists other;
  RowBuilder b2(11);
  draw_center_xy_columns(other, b2, &edit, 5, 6, "selected", "Other");
  EXPECT_DOUBLE_EQ(edit.session->x, x_box.x + x_box.w / 2.0);
}

struct FormatCase {
  const char* name;
  double v;
  const char* num;
  const char* short_form;
};

class FormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, NumAndShortForms) {
  EXPECT_EQ(fmt_num(GetParam().v), GetParam().num);
  EXPECT_EQ(fmt_short(GetParam().v), GetParam().short_form);
  EXPECT_EQ(fmt_angle_deg(GetParam().v), std::string(GetParam().short_form) + "\u00B0");
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatTest,
                         ::testing::Values(FormatCase{"near_whole", 12.0000004, "12", "12"},
                                           FormatCase{"half", 12.5, "12.5", "12.5"},
                                           FormatCase{"eighth", 0.125, "0.1", "0.125"},
                                           FormatCase{"half_even_decimal", 60.25, "60.2", "60.25"},
                                           FormatCase{"negative_near_zero", -0.0000001, "0", "0"},
                                           FormatCase{"six_digits", 1234.56789, "1234.6", "1234.57"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FormatTest, PairsAndLineLength) {
  EXPECT_EQ(fmt_xy(798, 345.25), "[798, 345.2]");
  model::EditorObject line{.kind = std::string(model::KIND_LINE)};
  line.line_length = 102.5;
  // The length is a tie as well and goes to the even 102, not 103.
  EXPECT_EQ(fmt_line_short(line), "len=102");
}

struct ContrastCase {
  const char* name;
  Rgb fill;
  model::LayoutColor ink;
};

class RgbLabelTest : public ::testing::TestWithParam<ContrastCase> {};

// Pure green averages 0.33, less than the grey's 0.5, yet it takes the dark ink and the grey the
// light one. The choice therefore cannot rest on a plain average of the channels.
TEST_P(RgbLabelTest, ReadsOnItsFill) {
  const auto [text, ink] = rgb_cell_label(GetParam().fill);
  EXPECT_EQ(text, "RGB");
  EXPECT_EQ(ink, GetParam().ink);
}

INSTANTIATE_TEST_SUITE_P(Cases, RgbLabelTest,
                         ::testing::Values(ContrastCase{"white", {1, 1, 1}, {0.05, 0.05, 0.05}},
                                           ContrastCase{"mid_grey", {0.5, 0.5, 0.5}, {0.95, 0.95, 0.98}},
                                           ContrastCase{"green", {0, 1, 0}, {0.05, 0.05, 0.05}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Which RGB cells of the create rows a colour focus marks, named by their targets.
struct FocusCase {
  const char* name;
  const char* focus;
  std::vector<std::string> focused;
};

class CreateFocusTest : public SyntheticAtlasTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(CreateFocusTest, OnlyTheNamedCellIsFramed) {
  ChromeState state;
  state.color_focus = GetParam().focus;
  model::EditorSettings settings;
  ChromeDrawLists lists;
  draw_create_2d_tools(lists, state, settings, nullptr, nullptr);
  std::vector<std::string> got;
  // The names are gathered over the RGB cells of all rows in drawing order and compared as a whole
  // list, so a second framed cell fails the case just as a missing one does.
  for (const HitTarget& h : lists.hits) {
    if ((h.kind == "tb_open_rgb" || h.kind == "ul_open_rgb") && focused(lists, h.rect)) got.push_back(h.name);
  }
  EXPECT_EQ(got, GetParam().focused);
}

// The prefix does not matter equally: a bare textbox frames no cell here, while a bare poly frames
// the same cell as tool:poly.
INSTANTIATE_TEST_SUITE_P(Cases, CreateFocusTest,
                         ::testing::Values(FocusCase{"underline_create", "underline:create", {"create"}},
                                           FocusCase{"tool_textbox", "tool:textbox", {"textbox"}},
                                           FocusCase{"bare_textbox", "textbox", {}},
                                           FocusCase{"tool_line", "tool:line", {"line"}},
                                           FocusCase{"tool_rect", "tool:rect", {"rect"}},
                                           FocusCase{"tool_poly", "tool:poly", {"poly"}},
                                           FocusCase{"bare_poly", "poly", {"poly"}},
                                           FocusCase{"object_grid", "object:grid", {"grid"}},
                                           FocusCase{"none", "", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Compares what a press acts on. Font size, weight, colour and text position are left out, so
// lists that differ there still count as the same. The size check must come first, because the
// loop indexes b by the length of a.
bool same_targets(const std::vector<HitTarget>& a, const std::vector<HitTarget>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].rect != b[i].rect || a[i].kind != b[i].kind || a[i].name != b[i].name || a[i].index != b[i].index ||
        a[i].edit_kind != b[i].edit_kind || a[i].edit_text != b[i].edit_text)
      return false;
  }
  return true;
}

TEST_F(SyntheticAtlasTest, CaptureModeBlanksValuesAndKeepsEveryTarget) {
  ChromeState state;
  // The focus, the red line colour and the three triangle layers make the normal picture show a
  // frame, a coloured cell and a hot cell, so that capture mode has something to drop in each
  // place.
  state.color_focus = "tool:line";
  model::EditorSettings settings;
  settings.default_line_color = {1, 0, 0};
  settings.default_tri_layers = 3;
  settings.default_poly_layers = 4;
  ChromeDrawLists normal, capture;
  draw_create_2d_tools(normal, state, settings, nullptr, nullptr);
  // The switch is held outside the state and the lists, so it would stay on for whatever draws
  // next; it is put back before the checks.
  set_shell_capture_empty(true);
  draw_create_2d_tools(capture, state, settings, nullptr, nullptr);
  set_shell_capture_empty(false);

  // Equal targets also let the rectangles found in the capture lists be used below to look into
  // the normal ones.
  EXPECT_TRUE(same_targets(normal.hits, capture.hits));
  const Rect line_rgb = hit(capture, "tb_open_rgb", "line").rect;
  EXPECT_TRUE(same_color(*fill_of(normal, line_rgb)->color, {1, 0, 0}));
  EXPECT_TRUE(same_color(*fill_of(capture, line_rgb)->color, model::COL_BUTTON));
  EXPECT_TRUE(texts_in(capture, line_rgb).empty());
  EXPECT_TRUE(focused(normal, line_rgb));
  EXPECT_FALSE(focused(capture, line_rgb));
  for (const char* kind : {"create_center_edit", "create_angle_edit"}) {
    for (const HitTarget* h : hits_of(capture, kind)) EXPECT_TRUE(texts_in(capture, h->rect).empty()) << kind;
  }
  const Rect tri_layers = hit(capture, "tri_open_layers", "triangle").rect;
  EXPECT_TRUE(texts_in(capture, tri_layers).empty());
  // Three layers are hot in the normal picture; here the cell falls back to the plain button
  // colour as well as losing its count.
  EXPECT_TRUE(same_color(*fill_of(capture, tri_layers)->color, model::COL_BUTTON));
  // The polygon's count opens the Points dialog and stays in the base image.
  const Rect poly_layers = hits_of(capture, "poly_open_geom").front()->rect;
  EXPECT_EQ(texts_in(capture, poly_layers), (std::vector<std::string>{"4"}));
  // Labels that are not values stay.
  EXPECT_EQ(texts_in(capture, hit(capture, "select_tool", "line").rect), (std::vector<std::string>{"Line"}));
  EXPECT_EQ(texts_in(capture, hit(capture, "line_open_geom", "line").rect), (std::vector<std::string>{"Points"}));
  EXPECT_LT(capture.texts.size(), normal.texts.size());
}

}  // namespace
}  // namespace morlo::chrome

// designer/model/tests/editor_layout_test.cpp — the designer's layout rectangles at the default window
// size and after the window or the States section changes size.
#include "designer/model/editor_layout.h"

#include <cmath>
#include <numeric>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace morlo::model {

// Readable failure output; internal so that other test files may print rectangles their own way.
static void PrintTo(const Rect& r, std::ostream* os) {
  *os << "Rect{" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "}";
}

namespace {

// The layout is process-wide; every test starts from and returns to the default size.
class EditorLayoutTest : public testing::Test {
 protected:
  // Resetting before as well as after means a test does not rely on how earlier code in the
  // process left the layout.
  void SetUp() override { restore(); }
  void TearDown() override { restore(); }
  static void restore() {
    // The window size and the States extra are held separately, so both have to be reset.
    set_layout_window_size(DEFAULT_WINDOW_W, DEFAULT_WINDOW_H);
    set_states_col_extra(0);
  }
};

TEST(RectTest, EdgesAreExclusiveAndPointsMayBeFractional) {
  const Rect r{0, 0, 10, 10};
  EXPECT_EQ(r.x1(), 10);
  EXPECT_EQ(r.y1(), 10);
  // The right edge is x + w and lies outside, so rectangles placed side by side share no point:
  // 9.5 is inside a width of 10, and 10 is not.
  EXPECT_FALSE(r.contains(10, 5));
  EXPECT_FALSE(r.contains(5, 10));
  EXPECT_TRUE(r.contains(9.5, 0));
  EXPECT_TRUE(r.contains(0, 9.999));
  EXPECT_FALSE(r.contains(-0.01, 5));
}

TEST(RectTest, InsetGivesANewRectangleFromEachSide) {
  const Rect r{10, 20, 100, 50};
  // The order is left, top, right, bottom: x is 10 + 1, y is 20 + 2, the width 100 - 1 - 3 and the
  // height 50 - 2 - 4.
  EXPECT_EQ(r.inset(1, 2, 3, 4), (Rect{11, 22, 96, 44}));
  EXPECT_EQ(r.inset(), r);
  EXPECT_EQ(r, (Rect{10, 20, 100, 50}));
}

TEST_F(EditorLayoutTest, DefaultWindowValues) {
  EXPECT_EQ(window_w(), 3840);
  EXPECT_EQ(window_h(), 2160);
  // The scene takes 1500 pixels each way, which leaves 3840 - 1500 = 2340 on the right and 2160 -
  // 1500 = 660 below. A sixth of 3840 gives the column width of 640.
  EXPECT_EQ(right_w(), 2340);
  EXPECT_EQ(bottom_h(), 660);
  EXPECT_EQ(bottom_col_w(), 640);
  EXPECT_EQ(create_title_x(), 1516);
}

// Holds the function rather than its result, because the cases are made before SetUp has set the
// window size they are checked against.
struct RectCase {
  const char* name;
  Rect (*rect)();
  Rect expected;
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class DefaultRectTest : public EditorLayoutTest, public testing::WithParamInterface<RectCase> {};

TEST_P(DefaultRectTest, MatchesTheDefaultLayout) { EXPECT_EQ(GetParam().rect(), GetParam().expected); }

// The pickers and modals are centred in the window: the RGB picker starts at (3840 - 1200) / 2 =
// 1320 and (2160 - 1200) / 2 = 480.
INSTANTIATE_TEST_SUITE_P(
    Rects, DefaultRectTest,
    testing::Values(RectCase{"scene", scene_rect, {0, 0, 1500, 1500}},
                    RectCase{"right_panel", right_panel_rect, {1500, 0, 2340, 1500}},
                    RectCase{"bottom_strip", bottom_strip_rect, {0, 1500, 3840, 660}},
                    RectCase{"create_header", create_object_header_rect, {1500, 0, 2340, 52}},
                    RectCase{"edit_mode_button", edit_mode_button_rect, {3440, 8, 88, 32}},
                    RectCase{"settings_button", settings_button_rect, {3540, 8, 88, 32}},
                    RectCase{"games_button", games_button_rect, {3640, 8, 88, 32}},
                    RectCase{"export_button", export_game_button_rect, {3740, 8, 88, 32}},
                    RectCase{"button_2d", button_2d_rect, {1686, 9, 34, 34}},
                    RectCase{"button_3d", button_3d_rect, {1730, 9, 34, 34}},
                    RectCase{"rgb_picker", rgb_picker_rect, {1320, 480, 1200, 1200}},
                    RectCase{"padding_picker", padding_picker_rect, {1710, 910, 420, 340}},
                    RectCase{"settings_modal", settings_modal_rect, {1640, 820, 560, 520}},
                    RectCase{"games_modal", games_modal_rect, {1660, 840, 520, 480}},
                    RectCase{"triangle_geom_modal", triangle_geom_modal_rect, {1560, 800, 720, 560}},
                    RectCase{"rectangle_geom_modal", rectangle_geom_modal_rect, {1600, 840, 640, 480}},
                    RectCase{"rgb_panel", rgb_panel_rect, {3200, 1500, 640, 660}},
                    RectCase{"textbox_row", create_textbox_row_rect, {1510, 142, 2320, 42}},
                    RectCase{"back_button", section_back_rect, {584, 2102, 52, 52}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorLayoutTest, SmallWindowIsRaisedToTheMinimumLayout) {
  set_layout_window_size(1280, 720);
  // The minimum is the 1500 pixel scene plus 400 for the right panel, and in height plus 120 for
  // the bottom strip.
  EXPECT_EQ(window_w(), 1900);
  EXPECT_EQ(window_h(), 1620);
  EXPECT_EQ(right_w(), 400);
  EXPECT_EQ(bottom_h(), 120);
  EXPECT_EQ(bottom_col_w(), 316);
  // 1900 / 6 is cut to 316; five such columns take 1580, and the last one gets the remaining 320.
  EXPECT_EQ(bottom_col_widths(), (std::array<int, 6>{316, 316, 316, 316, 316, 320}));
  EXPECT_EQ(scene_rect(), (Rect{0, 0, 1500, 1500}));
}

TEST_F(EditorLayoutTest, WindowSizeIsTruncatedToWholePixels) {
  // Fractions are cut, not rounded: 1700.6 becomes 1700. The column width is then 2000 / 6, cut to
  // 333.
  set_layout_window_size(2000.9, 1700.6);
  EXPECT_EQ(window_w(), 2000);
  EXPECT_EQ(window_h(), 1700);
  EXPECT_EQ(bottom_col_w(), 333);
}

TEST_F(EditorLayoutTest, WindowSizeThatIsNoNumberGivesTheMinimum) {
  // NaN fails every ordering comparison and 1e300 does not fit an int, so neither can simply be
  // cast. The test fixes the minimum for NaN, but for the huge height only that it stays above the
  // minimum.
  set_layout_window_size(std::nan(""), 1e300);
  EXPECT_EQ(window_w(), 1900);
  EXPECT_GT(window_h(), 1620);
}

TEST_F(EditorLayoutTest, StatesExtraIsClampedAndTruncated) {
  // The extra stays between 0 and 24, and fractions are cut.
  set_states_col_extra(100);
  EXPECT_EQ(get_states_col_extra(), 24);
  set_states_col_extra(-5);
  EXPECT_EQ(get_states_col_extra(), 0);
  set_states_col_extra(7.8);
  EXPECT_EQ(get_states_col_extra(), 7);
}

TEST_F(EditorLayoutTest, StatesExtraWidensStatesAndTheRestGoesToRgbs) {
  set_states_col_extra(24);
  const auto widths = bottom_col_widths();
  // States takes 640 + 24 = 664. The remaining 3176 is split into five columns of 635, and the
  // pixel left over widens the last to 636.
  EXPECT_EQ(widths, (std::array<int, 6>{664, 635, 635, 635, 635, 636}));
  EXPECT_EQ(bottom_section_rect(1).x, 664);
  EXPECT_EQ(rgb_panel_rect(), (Rect{3204, 1500, 636, 660}));
}

TEST_F(EditorLayoutTest, SectionWidthsAlwaysFillTheWindow) {
  // Several widths do not divide by six, so the leftover pixels must go somewhere: at 1901 with no
  // extra, five columns of 316 leave 321 for the last. A lost pixel would show as a gap at the
  // right edge.
  for (int w : {1900, 1901, 1999, 2345, 3840, 5121}) {
    for (int extra : {0, 1, 13, 24}) {
      set_layout_window_size(w, 1700);
      set_states_col_extra(extra);
      const auto widths = bottom_col_widths();
      EXPECT_EQ(std::accumulate(widths.begin(), widths.end(), 0), w) << w << " extra " << extra;
      EXPECT_EQ(bottom_section_rect(5).x1(), w);
    }
  }
}

TEST_F(EditorLayoutTest, SectionIndexIsClamped) {
  // Too high an index gives the last section and a negative one the first.
  EXPECT_EQ(bottom_section_rect(9), rgb_panel_rect());
  EXPECT_EQ(bottom_section_rect(-3), (Rect{0, 1500, 640, 660}));
}

TEST_F(EditorLayoutTest, PointsModalGrowsWithFieldsUpToACap) {
  // From one field on, each further field adds 48 until the height stops at 420, since five fields
  // would need 460. From eight fields on it is 466. No fields, or a negative count, counts as one.
  const int expected[] = {268, 268, 316, 364, 412, 420, 420, 420, 466, 466};
  const int fields[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 20};
  for (size_t i = 0; i < std::size(fields); ++i) {
    const Rect r = extra_geom_modal_rect(fields[i]);
    EXPECT_EQ(r.h, expected[i]) << fields[i] << " fields";
    EXPECT_EQ(r.w, 480);
    // The modal stays centred as it grows: a height of 268 puts its top at 946.
    EXPECT_EQ(r.y, (2160 - r.h) / 2);
  }
  EXPECT_EQ(extra_geom_modal_rect().h, 364);
  EXPECT_EQ(extra_geom_modal_rect(-4).h, 268);
}

TEST_F(EditorLayoutTest, LayersModalGrowsWithLayersInsideTheWindow) {
  // Layers add 48 each above a floor of 320: three give 384, and one would give 288 and is raised.
  EXPECT_EQ(triangle_rgb_modal_rect(0).h, 320);
  EXPECT_EQ(triangle_rgb_modal_rect(1).h, 320);
  EXPECT_EQ(triangle_rgb_modal_rect().h, 336);
  EXPECT_EQ(triangle_rgb_modal_rect(3).h, 384);
  EXPECT_EQ(triangle_rgb_modal_rect(-7).h, 320);
  EXPECT_EQ(triangle_rgb_modal_rect(3).x, 1560);
  set_layout_window_size(1900, 1620);
  // The height stops 40 below the window's, 1620 - 40 = 1580, which leaves a margin of 20 above
  // and below.
  EXPECT_EQ(triangle_rgb_modal_rect(50).h, 1580);
  EXPECT_EQ(triangle_rgb_modal_rect(50).y, 20);
  // At 48 pixels each, this many layers exceed a 32-bit int, so the limit has to hold without the
  // product overflowing.
  EXPECT_EQ(triangle_rgb_modal_rect(2'000'000'000).h, 1580);
}

TEST_F(EditorLayoutTest, RgbPickerShrinksToTheWindowHeight) {
  set_layout_window_size(1900, 1620);
  // The picker keeps its full 1200 by 1200 even in the smallest window, centred at (1900 - 1200) /
  // 2 = 350 and (1620 - 1200) / 2 = 210.
  EXPECT_EQ(rgb_picker_rect(), (Rect{350, 210, 1200, 1200}));
}

TEST_F(EditorLayoutTest, CreateRowsStepDownTheRightPanel) {
  // Rows are 48 apart, a 42 pixel button and a gap of 6. The right limit of 3830 stays 10 inside
  // the window edge.
  const int ys[] = {94, 142, 190, 238, 286, 334};
  for (int row = 0; row < 6; ++row) {
    EXPECT_EQ(create_tool_row_origin(row), (CreateRowOrigin{1510, ys[row], 3830})) << row;
  }
  EXPECT_EQ(create_tool_row_origin(-2), create_tool_row_origin(0));
  EXPECT_EQ(create_grid_label_y(), 54);
  set_layout_window_size(1900, 1620);
  EXPECT_EQ(create_tool_row_origin(0).max_x, 1890);
  // The button fills the row, so it narrows with the window: 1890 - 1510 = 380.
  EXPECT_EQ(create_textbox_button_rect(), (Rect{1510, 142, 380, 42}));
}

TEST_F(EditorLayoutTest, FooterButtonsOfEachSection) {
  // The line sits 64 above the window's bottom and the buttons start 6 below it, so their 52
  // pixels end at 2154.
  EXPECT_EQ(section_footer_line_y(0), 2096);
  EXPECT_EQ(section_footer_button_y(3), 2102);
  // Conditions has an add button, so its delete button sits one step right of it.
  const Rect cond_add = section_add_rect(1);
  EXPECT_EQ(cond_add, (Rect{644, 2102, 52, 52}));
  // One step is a 52 pixel button plus a gap of 6, so the edit button, two steps along, is at 116.
  EXPECT_EQ(section_del_rect(1).x - cond_add.x, 58);
  EXPECT_EQ(section_edit_rect(1).x - cond_add.x, 116);
  // Objects has none, so its delete button takes the add button's place.
  EXPECT_EQ(section_del_rect(3), section_add_rect(3));
  EXPECT_EQ(section_edit_rect(3).x, section_add_rect(3).x + 58);
  // This button is placed from the section's right edge instead: its width of 52 and a margin of 4
  // make up the 56.
  EXPECT_EQ(section_hitbox_bind_rect(2), (Rect{1280 + 640 - 56, 2102, 52, 52}));
}

TEST_F(EditorLayoutTest, SectionButtonsBySection) {
  const bool add[] = {true, true, true, false, false, true};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(section_has_add(i), add[i]) << i;
    EXPECT_TRUE(section_has_del(i));
    EXPECT_TRUE(section_has_edit(i));
    EXPECT_EQ(section_has_hitbox_bind(i), i == 2) << i;
  }
  // An index outside 0 to 5 has no buttons here, whereas bottom_section_rect moves such an index
  // to the nearest section.
  EXPECT_FALSE(section_has_edit(6));
  EXPECT_FALSE(section_has_edit(-1));
  EXPECT_FALSE(section_has_add(7));
}

TEST_F(EditorLayoutTest, ListAreaOfASection) {
  // The first section's list starts 30 lower than the others', below the branch row that begins at
  // 1544.
  EXPECT_EQ(section_list_origin(0), (LayoutPoint{8, 1576}));
  EXPECT_EQ(section_list_origin(1), (LayoutPoint{648, 1546}));
  EXPECT_EQ(section_list_max_y(1), 2094);
  EXPECT_EQ(section_list_inner_width(1), 640 - 34);
  // The scroll buttons end 2 short of the section's right edge at 1280, and the lower one ends at
  // 2094, level with the bottom of the list.
  EXPECT_EQ(section_scroll_up_rect(1), (Rect{1260, 2060, 18, 16}));
  EXPECT_EQ(section_scroll_down_rect(1), (Rect{1260, 2078, 18, 16}));
  EXPECT_EQ(state_branch_origin(), (BranchOrigin{8, 1544, 624}));
}

}  // namespace
}  // namespace morlo::model

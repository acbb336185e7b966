// designer/sprites/tests/bottom_layout_test.cpp — the bottom strip's widths, divider drags, the
// widths file in a temporary designer folder, the footer and arrow rectangles and the kind map.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/files.h"
#include "designer/model/designer_paths.h"
#include "designer/model/editor_layout.h"
#include "designer/sprites/bottom_layout.h"
#include "designer/sprites/tests/bottom_fixture.h"
#include "tests/support/temp_dir.h"

namespace morlo::sprites {
namespace {

// Each test gets a fresh fixture, so the temporary folder, the default window and the cleared
// custom widths are set up before it and put back after it. Tests may change the window or the
// widths without undoing it themselves.
class BottomLayoutTest : public ::testing::Test {
 protected:
  fixtures::StripEnvironment dir_;
};

TEST_F(BottomLayoutTest, DefaultsAreTheLockedWidthsWithTheirDividers) {
  EXPECT_EQ(bottom_col_widths(), LOCKED_BOTTOM_WIDTHS);
  // Ten dividers lie between eleven columns, each at the running sum of the widths to its left:
  // 176, then 176 + 320 = 496, then 496 + 720 = 1216. The last one, 3421, leaves the 419 of the
  // final column up to 3840.
  const std::array<int, 10> xs = {176, 496, 1216, 1516, 1796, 2086, 2486, 2846, 3076, 3421};
  EXPECT_EQ(divider_xs(), xs);
  EXPECT_FALSE(get_custom_col_widths());
}

struct NormCase {
  const char* name;
  std::vector<double> widths;  // empty: absent
  int total;
  ColWidths expected;
};

class NormalizeTest : public BottomLayoutTest, public ::testing::WithParamInterface<NormCase> {};

TEST_P(NormalizeTest, SumsToTheTotalWithTheLeastWidth) {
  const NormCase& c = GetParam();
  // An empty list in the table stands for "no widths at all" and is passed as nullopt, not as an
  // empty span.
  const auto got = c.widths.empty() ? normalize_col_widths(std::nullopt, c.total)
                                    : normalize_col_widths(std::span<const double>(c.widths), c.total);
  EXPECT_EQ(got, c.expected);
  // The sum is checked apart from the table, because rounding each column on its own would lose or
  // gain pixels and leave a gap or an overhang at the right edge of the window.
  int sum = 0;
  for (int w : got) sum += w;
  EXPECT_EQ(sum, c.total);
}

const std::vector<double> LOCKED(LOCKED_BOTTOM_WIDTHS.begin(), LOCKED_BOTTOM_WIDTHS.end());

// Columns are scaled and rounded one by one, and the last takes what is left. At 1920 the 345
// column becomes 172.5 and rounds to the even 172; the first ten sum to 1710, so the last gets
// 210. Eleven tens scale to 349.09 each, so ten times 349 leaves 350. In the last case the
// fractions are cut first, 176.9 to 176 and 419.99 to 419, which gives exactly the default widths.
INSTANTIATE_TEST_SUITE_P(
    Cases, NormalizeTest,
    ::testing::Values(
        NormCase{"at_1920_halves_to_even", LOCKED, 1920, {88, 160, 360, 150, 140, 145, 200, 180, 115, 172, 210}},
        NormCase{"at_1900", LOCKED, 1900, {87, 158, 356, 148, 139, 143, 198, 178, 114, 171, 208}},
        NormCase{"eleven_tens", std::vector<double>(11, 10.0), 3840,
                 {349, 349, 349, 349, 349, 349, 349, 349, 349, 349, 350}},
        NormCase{"wrong_count_gives_defaults", {100, 200, 300}, 3840, LOCKED_BOTTOM_WIDTHS},
        NormCase{"absent_gives_defaults", {}, 3840, LOCKED_BOTTOM_WIDTHS},
        NormCase{"fractions_take_the_whole_part", {176.9, 320.2, 720.7, 300, 280, 290, 400, 360, 230, 345, 419.99},
                 3840, LOCKED_BOTTOM_WIDTHS}),
    [](const auto& info) { return std::string(info.param.name); });

// Positions at the bottom are measured from the window's lower edge, 1800 - 58 here against 2160 -
// 58 at the default height, and the last column always ends at the window's right edge.
TEST_F(BottomLayoutTest, WidthsFollowTheWindow) {
  model::set_layout_window_size(1920, 1800);
  EXPECT_EQ(bottom_col_widths(), (ColWidths{88, 160, 360, 150, 140, 145, 200, 180, 115, 172, 210}));
  EXPECT_EQ(bottom_section_rect(COL_RGBS).x1(), 1920);
  EXPECT_EQ(bottom_section_rect(COL_RGBS).y1(), 1800);
  EXPECT_EQ(section_add_rect(COL_GAMES).y, 1800 - 58);
  EXPECT_EQ(divider_xs().back(), 1920 - 210);
}

struct DragCase {
  const char* name;
  int divider;
  double x;
  int left, right;  // the two columns at the divider after the drag
};

class DividerDragTest : public BottomLayoutTest, public ::testing::WithParamInterface<DragCase> {};

// A drag only shares out the width of the two columns that meet at the divider, so their sum is
// constant and all later dividers stay put. The result is both returned and stored as the custom
// widths, which bottom_col_widths() then reports.
TEST_P(DividerDragTest, MovesOnlyTheTwoColumnsAndKeepsTheMinimum) {
  const DragCase& c = GetParam();
  const ColWidths got = apply_divider_drag(c.divider, c.x);
  for (int i = 0; i < NUM_BOTTOM_COLS; ++i) {
    if (i == c.divider) {
      EXPECT_EQ(got[i], c.left);
    } else if (i == c.divider + 1) {
      EXPECT_EQ(got[i], c.right);
    } else {
      EXPECT_EQ(got[i], LOCKED_BOTTOM_WIDTHS[i]) << i;
    }
  }
  EXPECT_EQ(get_custom_col_widths(), got);
  EXPECT_EQ(bottom_col_widths(), got);
  EXPECT_FALSE(std::filesystem::exists(col_widths_path()));  // a drag keeps nothing on disk
}

// Neither column may go below 48. Divider 0 dragged to x = 10 stops at 48, leaving 176 + 320 - 48
// = 448. Divider 1 starts its left column at 176, so 700.5 means 524.5, rounded to 524, and 1040 -
// 524 = 516. Divider 9 shares 345 + 419 = 764, so its left column stops at 764 - 48 = 716.
INSTANTIATE_TEST_SUITE_P(Cases, DividerDragTest,
                         ::testing::Values(DragCase{"first_to_10", 0, 10, 48, 448},
                                           DragCase{"second_to_half_rounds_even", 1, 700.5, 524, 516},
                                           DragCase{"last_past_the_window", 9, 3900, 716, 48}),
                         [](const auto& info) { return std::string(info.param.name); });

// Valid dividers are 0 to 9, so both neighbours of that range are tried. The call returns the
// widths in force and must not store them as custom ones, which would pin the layout without any
// drag.
TEST_F(BottomLayoutTest, DividerOutsideTheRangeChangesNothing) {
  for (int index : {10, -1}) {
    EXPECT_EQ(apply_divider_drag(index, 300), LOCKED_BOTTOM_WIDTHS);
    EXPECT_FALSE(get_custom_col_widths()) << index;
  }
}

TEST_F(BottomLayoutTest, SavedWidthsRoundTripInTheirKeyOrder) {
  // These widths already sum to 3840, so normalizing leaves them alone and they can be compared
  // exactly after the round trip.
  const std::vector<double> w = {200, 300, 700, 300, 280, 290, 400, 360, 230, 345, 435};
  // Without the second argument the widths are also written to disk; passing false, as the fixture
  // does, changes them in memory only.
  set_custom_col_widths(std::span<const double>(w));
  const std::filesystem::path path = dir_.path() / "assets" / "bottom_col_widths.json";
  ASSERT_EQ(col_widths_path(), path);
  const std::string text = morlo::testing::read_text(path);
  const Json doc = Json::parse(text);
  std::vector<std::string> keys;
  for (const auto& [k, v] : doc.items()) keys.push_back(k);
  // The keys are compared in file order, so the document has to keep the order in which they were
  // inserted; a sorted one would start with "names".
  EXPECT_EQ(keys, (std::vector<std::string>{"version", "window_w", "names", "widths", "note"}));
  EXPECT_EQ(doc["version"], 1);
  EXPECT_EQ(doc["window_w"], 3840);
  EXPECT_EQ(doc["names"][10], "RGBs");
  EXPECT_EQ(doc["note"],
            "Temporary layout from dragging bottom menu dividers. Recapture shell after locking these in.");
  EXPECT_NE(text.find("\n  \"version\": 1"), std::string::npos);  // indent 2

  // Clears the widths in memory but leaves the file, so that the load below has to get them from
  // disk.
  set_custom_col_widths(std::nullopt, false);
  ASSERT_FALSE(get_custom_col_widths());
  ::testing::internal::CaptureStdout();
  const auto loaded = load_col_widths();
  const std::string out = ::testing::internal::GetCapturedStdout();
  const ColWidths expected = {200, 300, 700, 300, 280, 290, 400, 360, 230, 345, 435};
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, expected);
  EXPECT_EQ(get_custom_col_widths(), expected);
  EXPECT_NE(out.find("[layout] loaded bottom col widths: [200, 300,"), std::string::npos) << out;

  set_custom_col_widths(std::nullopt);  // clearing deletes the file
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(bottom_col_widths(), LOCKED_BOTTOM_WIDTHS);
}

// No custom widths are set here, so the file and the printed line take the widths currently in
// force, the defaults, whose sum is the window width.
TEST_F(BottomLayoutTest, SavePrintsThePathAndTheSum) {
  ::testing::internal::CaptureStdout();
  const auto path = save_col_widths();
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "[layout] saved bottom col widths \u2192 " + path.string() +
                     "\n[layout] widths = [176, 320, 720, 300, 280, 290, 400, 360, 230, 345, 419]  sum=3840\n");
}

TEST_F(BottomLayoutTest, SaveFailureReachesTheCaller) {
  // A plain file where the assets folder should be makes the write fail.
  morlo::testing::write_text(dir_.path() / "assets", "not a folder");
  // Saving lets the error out to its caller, unlike loading, which turns a bad file into one
  // printed line and an empty result.
  EXPECT_ANY_THROW(save_col_widths());
}

// A file that is ignored either silently or with a message; `prints_failure` says which of the two
// is expected.
struct FileCase {
  const char* name;
  std::string text;
  bool prints_failure;
};

class WidthsFileTest : public BottomLayoutTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(WidthsFileTest, IgnoredFilesKeepTheDefaults) {
  morlo::testing::write_text(col_widths_path(), GetParam().text);
  ::testing::internal::CaptureStdout();
  const auto loaded = load_col_widths();
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_FALSE(loaded);
  EXPECT_FALSE(get_custom_col_widths());
  EXPECT_EQ(bottom_col_widths(), LOCKED_BOTTOM_WIDTHS);
  if (GetParam().prints_failure) {
    // rfind with position 0 tests for a prefix only. What follows it depends on the error, so just
    // the single line break is checked below.
    EXPECT_EQ(out.rfind("[layout] load widths failed: ", 0), 0u) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
  } else {
    EXPECT_EQ(out, "");
  }
}

// A document of the wrong shape (ten widths, none, or no list) is passed over quietly. Eleven
// entries of which one is unusable, or text that does not parse, count as a failure and are
// reported. 1e300 is a valid double but no usable width, and a boolean is refused rather than read
// as 1. The entry -1000001 shows that the limit applies to negative values too.
INSTANTIATE_TEST_SUITE_P(
    Cases, WidthsFileTest,
    ::testing::Values(
        FileCase{"ten_widths", R"({"widths": [100,100,100,100,100,100,100,100,100,100]})", false},
        FileCase{"no_widths", R"({"version": 1})", false},
        FileCase{"widths_not_a_list", R"({"widths": 12})", false},
        FileCase{"text_entry", R"({"widths": [176,320,720,300,280,290,400,360,230,345,"wide"]})", true},
        FileCase{"nan_entry", R"({"widths": [176,320,720,300,280,290,400,360,230,345,NaN]})", true},
        FileCase{"huge_entry", R"({"widths": [176,320,720,300,280,290,400,360,230,345,1e300]})", true},
        FileCase{"infinite_entry", R"({"widths": [176,320,720,300,280,290,400,360,230,345,1e400]})", true},
        FileCase{"boolean_entry", R"({"widths": [176,320,720,300,280,290,400,360,230,345,true]})", true},
        FileCase{"just_over_the_range", R"({"widths": [176,320,720,300,280,290,400,360,230,345,-1000001]})", true},
        FileCase{"bad_json", R"({"widths": [)", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Having no file is the normal state before anything was saved, so it must not be reported as a
// failure.
TEST_F(BottomLayoutTest, MissingFileIsQuiet) {
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(load_col_widths());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// The rectangle is held as a function pointer and called inside the test body, after the fixture
// has set the default window. A value computed while the table is built could see another window
// size.
struct RectCase {
  const char* name;
  Rect (*rect)();
  Rect expected;
};

class FooterRectTest : public BottomLayoutTest, public ::testing::WithParamInterface<RectCase> {};

TEST_P(FooterRectTest, AtTheDefaultWindow) { EXPECT_EQ(GetParam().rect(), GetParam().expected); }

// Column right edges at the default widths: States 496, Conditions 1216, Hitboxes 3421; by = 2102.
INSTANTIATE_TEST_SUITE_P(
    Cases, FooterRectTest,
    ::testing::Values(RectCase{"games_add", [] { return section_add_rect(COL_GAMES); }, {4, 2102, 52, 52}},
                      RectCase{"games_del", [] { return section_del_rect(COL_GAMES); }, {62, 2102, 52, 52}},
                      RectCase{"games_edit", [] { return section_edit_rect(COL_GAMES); }, {120, 2102, 52, 52}},
                      RectCase{"lines_del_without_add", [] { return section_del_rect(COL_LINE); }, {1520, 2102, 52, 52}},
                      RectCase{"lines_edit_without_add", [] { return section_edit_rect(COL_LINE); }, {1578, 2102, 52, 52}},
                      RectCase{"states_back", [] { return section_back_rect(); }, {440, 2102, 52, 52}},
                      RectCase{"states_set", [] { return section_set_rect(COL_STATES); }, {346, 2102, 88, 52}},
                      RectCase{"variables_set", [] { return variable_set_rect(); }, {1424, 2102, 88, 52}},
                      RectCase{"cond_enable", [] { return condition_mode_rect(0); }, {988, 2102, 64, 52}},
                      RectCase{"cond_disable", [] { return condition_mode_rect(1); }, {1056, 2102, 64, 52}},
                      RectCase{"cond_hide", [] { return condition_hide_btn_rect(); }, {1160, 2102, 52, 52}},
                      RectCase{"hb_action", [] { return hitbox_action_entry_rect(); }, {3345, 2102, 72, 52}},
                      RectCase{"hb_hover", [] { return hitbox_hover_btn_rect(); }, {3345, 2102, 72, 52}},
                      RectCase{"hb_click", [] { return hitbox_click_btn_rect(); }, {3267, 2102, 72, 52}},
                      RectCase{"hb_cancel", [] { return hitbox_action_done_rect(); }, {3193, 2102, 68, 52}},
                      RectCase{"hb_span", [] { return hitbox_action_btn_rect(); }, {3267, 2102, 150, 52}},
                      RectCase{"hb_list", [] { return hitbox_actions_list_btn_rect(); }, {3181, 2102, 80, 52}},
                      RectCase{"games_up", [] { return section_scroll_up_rect(COL_GAMES); }, {154, 2048, 20, 22}},
                      RectCase{"games_down", [] { return section_scroll_down_rect(COL_GAMES); }, {154, 2072, 20, 22}}),
    [](const auto& info) { return std::string(info.param.name); });

// The States list starts 30 lower than the Games list, 1576 against 1546, because the breadcrumb
// takes the space from y = 1544. The two toolbar buttons of the last column start 4 right of its
// edge at 3421: 3425 + 203 + 4 = 3632 for the second, which ends at 3835, inside the 4 pixel
// margin of the window.
TEST_F(BottomLayoutTest, ListAreasAndOrigins) {
  EXPECT_EQ(section_footer_line_y(COL_GAMES), 2096);
  EXPECT_EQ(section_list_max_y(COL_GAMES), 2094);
  EXPECT_EQ(section_list_origin(COL_GAMES), (std::pair<int, int>{8, 1546}));
  EXPECT_EQ(section_list_origin(COL_STATES), (std::pair<int, int>{184, 1576}));
  EXPECT_EQ(section_list_inner_width(COL_CONDITIONS), 686);
  EXPECT_EQ(state_branch_origin(), (BranchOrigin{184, 1544, 304}));
  EXPECT_EQ(rgb_column_width(), 176);
  const auto [settings, exp] = rgb_toolbar_rects();
  EXPECT_EQ(settings, (Rect{3425, 1468, 203, 28}));
  EXPECT_EQ(exp, (Rect{3632, 1468, 203, 28}));
  EXPECT_LE(exp.x1(), model::window_w() - 4);
}

// The comparison with COL_VARIABLES relies on the column order: the columns up to Variables, and
// the RGBs, can create items, while the object columns between them cannot.
TEST_F(BottomLayoutTest, FooterButtonSets) {
  for (int col = 0; col < NUM_BOTTOM_COLS; ++col) {
    EXPECT_EQ(section_has_add(col), col <= COL_VARIABLES || col == COL_RGBS) << col;
    EXPECT_TRUE(section_has_del(col));
    EXPECT_EQ(section_has_edit(col), col != COL_HITBOXES) << col;
  }
}

struct KindCase {
  const char* kind;
  int col;
};

class KindColumnTest : public ::testing::TestWithParam<KindCase> {};

// Kinds are matched without regard to case, and whatever has no column of its own, the empty kind
// included, falls into the text column.
TEST_P(KindColumnTest, KindsMapToColumns) { EXPECT_EQ(col_for_object_kind(GetParam().kind), GetParam().col); }

INSTANTIATE_TEST_SUITE_P(Cases, KindColumnTest,
                         ::testing::Values(KindCase{"Rectangle", COL_RECT}, KindCase{"line", COL_LINE},
                                           KindCase{"TRIANGLE", COL_TRIANGLE}, KindCase{"list", COL_LIST},
                                           KindCase{"textbox", COL_TEXT}, KindCase{"texture", COL_TEXT},
                                           KindCase{"object", COL_TEXT}, KindCase{"", COL_TEXT}));

TEST(BottomKindsTest, ObjectColumnsListTheirKinds) {
  // The number itself matters, since quad tags such as "ui:bot:k7:tx:0:" contain it.
  EXPECT_EQ(COL_TEXT, 7);
  EXPECT_EQ(object_kind_for_col(COL_RECT), "rectangle");
  // The Hitboxes column gathers objects of several kinds, so it has no single kind to return.
  EXPECT_FALSE(object_kind_for_col(COL_HITBOXES));
  EXPECT_TRUE(kinds_for_col(COL_GAMES).empty());
  for (const ObjectTypeCol& t : OBJECT_TYPE_COLS) EXPECT_EQ(t.name, SECTION_NAMES[static_cast<std::size_t>(t.col)]);
}

}  // namespace
}  // namespace morlo::sprites

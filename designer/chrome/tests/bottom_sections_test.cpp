// designer/chrome/tests/bottom_sections_test.cpp — the bottom strip's packing, width planning, scroll
// flags and controls, and the RGBs palette.
#include <gtest/gtest.h>

#include "designer/chrome/bottom_sections.h"
#include "designer/chrome/tests/chrome_fixture.h"

namespace morlo::chrome {
namespace {

using detail::pack_section_cells;
using detail::plan_named_list_width;
using testing::hits_of;
using testing::same_color;

// Checks packing, width planning, scroll clamping and scroll controls against one section's
// geometry, then the palette's swatches and hit targets. Tests build their own ChromeState and
// draw lists and follow the order real drawing needs: pack the cells, store the flags and the
// clamped scroll, then draw the controls that read them. The expected pixel values depend on the
// fixture's layout, above all on an inner width of 606.
constexpr int OBJECTS = 3;

class BottomSectionsTest : public testing::SyntheticAtlasTest {};

// A list top that leaves exactly `rows` rows of 26 with gaps of 2 above the Objects list bottom.
int top_for_rows(int rows) { return model::section_list_max_y(OBJECTS) - (rows * 28 - 2); }

TEST_F(BottomSectionsTest, TenItemsFitOneSubColumnWithoutFlagsDividersOrTrack) {
  // With no scroll or list top given, packing starts at item 0 and at the section's own origin.
  const detail::PackedCells p = pack_section_cells(OBJECTS, 10, 120, 26, {.gap_y = 2});
  ASSERT_EQ(p.cells.size(), 10u);
  const model::LayoutPoint o = model::section_list_origin(OBJECTS);
  for (size_t i = 0; i < p.cells.size(); ++i) {
    EXPECT_EQ(p.cells[i].subcol, 0);
    EXPECT_EQ(p.cells[i].index, static_cast<int>(i));
    // Rows step by 28: a height of 26 plus the gap of 2.
    EXPECT_EQ(p.cells[i].rect, (Rect{o.x, o.y + 28 * static_cast<int>(i), 120, 26}));
  }
  EXPECT_FALSE(p.can_up);
  EXPECT_FALSE(p.can_down);
  ChromeDrawLists d;
  // A single sub-column has no neighbour to be divided from, so no line may appear however far
  // down the bottom lies.
  detail::draw_subcol_dividers(d, p.cells, o.y, 2000);
  ChromeState state;
  detail::set_section_scroll_flags(state, OBJECTS, p.can_up, p.can_down, 10);
  detail::draw_section_scroll_controls(d, state, OBJECTS);
  EXPECT_TRUE(d.lines.empty());
  EXPECT_TRUE(d.rectangles.empty());
}

TEST_F(BottomSectionsTest, OverflowOpensSubColumnsUntilTheRightLimitThenScrolls) {
  const int top = top_for_rows(10);
  // Ten rows in three columns make 30 cells, items 3 to 32. Three items are left above and seven
  // below, which is why both flags must be set.
  const detail::PackedCells p = pack_section_cells(OBJECTS, 40, 196, 26, {.scroll = 3, .list_top = top, .gap_y = 2});
  // 606 px hold three columns of 196 with gaps of 8; the fourth would end past the limit.
  ASSERT_EQ(p.cells.size(), 30u);
  EXPECT_EQ(p.cells.front().index, 3);
  EXPECT_EQ(p.cells[10].subcol, 1);
  // Cell 10 is the first of the second column: 196 of width plus a gap of 8 puts it 204 from the
  // origin.
  EXPECT_EQ(p.cells[10].rect.x, model::section_list_origin(OBJECTS).x + 204);
  EXPECT_EQ(p.cells[10].rect.y, top);
  EXPECT_TRUE(p.can_up);
  EXPECT_TRUE(p.can_down);
  ChromeDrawLists d;
  detail::draw_subcol_dividers(d, p.cells, top, 2090);
  ASSERT_EQ(d.lines.size(), 2u);
  // Three columns give two dividers, each in the middle of the gap between its neighbours.
  EXPECT_DOUBLE_EQ(d.lines[0].p0->x, (p.cells[0].rect.x1() + p.cells[10].rect.x) / 2.0);
}

// One scroll position tried on a list of `n` items, with the first item packed and the value left
// in the state afterwards.
struct ScrollCase {
  const char* name;
  int n;
  double scroll;
  int first_packed;  // -1: nothing packed
  double stored_after;
};

class ScrollClampTest : public BottomSectionsTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollClampTest, ScrollPastTheListIsLoweredToItsLastItem) {
  const ScrollCase& c = GetParam();
  const detail::PackedCells p = pack_section_cells(OBJECTS, c.n, 120, 26, {.scroll = c.scroll, .gap_y = 2});
  if (c.first_packed < 0) {
    EXPECT_TRUE(p.cells.empty());
  } else {
    ASSERT_FALSE(p.cells.empty());
    EXPECT_EQ(p.cells.front().index, c.first_packed);
  }
  ChromeState state;
  state.section_scroll[OBJECTS] = c.scroll;
  // Packing clamps only for its own use; this call is what writes the corrected scroll back, so
  // both results are checked.
  detail::set_section_scroll_flags(state, OBJECTS, p.can_up, p.can_down, c.n);
  EXPECT_EQ(state.section_scroll[OBJECTS], c.stored_after);
}

// With five items the highest scroll is 4, so 9 and 5 are both lowered to it. 2.7 is cut to 2, -3
// is raised to 0, and an empty list stores 0.
INSTANTIATE_TEST_SUITE_P(Cases, ScrollClampTest,
                         ::testing::Values(ScrollCase{"beyond", 5, 9, 4, 4}, ScrollCase{"at_count", 5, 5, 4, 4},
                                           ScrollCase{"last", 5, 4, 4, 4}, ScrollCase{"inside", 5, 2, 2, 2},
                                           ScrollCase{"empty_list", 0, 3, -1, 0}, ScrollCase{"fraction", 5, 2.7, 2, 2},
                                           ScrollCase{"negative", 5, -3, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PlanCase {
  const char* name;
  int n;
  double widest;
  int rows;
  double scroll;
  int expected;
};

class PlanWidthTest : public BottomSectionsTest, public ::testing::WithParamInterface<PlanCase> {};

TEST_P(PlanWidthTest, WidthFromNamesAndRows) {
  const PlanCase& c = GetParam();
  // The expected widths are worked out from 606, so a changed layout stops the test here instead
  // of failing each case with a puzzling number.
  ASSERT_EQ(model::section_list_inner_width(OBJECTS), 606);
  EXPECT_EQ(plan_named_list_width(OBJECTS, c.n, c.widest, 26, {.scroll = c.scroll, .list_top = top_for_rows(c.rows)}),
            c.expected);
}

// Two columns share 606 less one gap of 8, giving 299 each; three share it less two gaps, giving
// 196. A name of 120 asks for 130. With ten rows, 20 items need two columns and keep 130, while 21
// need a third and get 196. Scrolling 40 items by 30 leaves ten, which fit one column of the full
// 606. A name of 350 asks for 360 and is cut to 299.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanWidthTest,
    ::testing::Values(PlanCase{"three_columns", 40, 120, 10, 0, 196}, PlanCase{"two_columns_cut", 40, 250, 10, 0, 299},
                      PlanCase{"two_desired_columns", 15, 120, 10, 0, 130},
                      PlanCase{"one_column_full_width", 10, 120, 10, 0, 606},
                      PlanCase{"c2_upper_boundary", 20, 120, 10, 0, 130}, PlanCase{"c3_lower_boundary", 21, 120, 10, 0, 196},
                      PlanCase{"scroll_leaves_one_column", 40, 120, 10, 30, 606},
                      PlanCase{"narrow_names_raised_to_90", 40, 20, 10, 0, 196},
                      PlanCase{"c2_desired_too_wide_for_two", 15, 350, 10, 0, 299},
                      PlanCase{"empty", 0, 120, 10, 0, 606}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BottomSectionsTest, PlanWithoutWidthsTakesSixtyForTheWidestName) {
  // 60 + 10 = 70 is raised to 90; two columns of 90 fit.
  EXPECT_EQ(plan_named_list_width(OBJECTS, 15, std::nullopt, 26, {.list_top = top_for_rows(10)}), 90);
}

TEST_F(BottomSectionsTest, ScrollControlsTrackThumbAndArrows) {
  ChromeState state;
  state.section_scroll[OBJECTS] = 10;
  // Both flags are passed in directly, so the controls are tested without packing any cells.
  detail::set_section_scroll_flags(state, OBJECTS, true, true, 40);
  ChromeDrawLists d;
  detail::draw_section_scroll_controls(d, state, OBJECTS);
  const Rect sec = model::bottom_section_rect(OBJECTS);
  const int top = model::section_list_origin(OBJECTS).y;
  const int track_h = model::section_list_max_y(OBJECTS) - top - 4;
  const Rect track{sec.x1() - 14, top, 10, track_h};
  ASSERT_NE(testing::fill_of(d, track), nullptr);
  const int thumb_h = static_cast<int>(0.28 * track_h);
  // The thumb moves only over the part of the track it does not cover, and 10/50 puts it a fifth
  // of the way down.
  const int thumb_y = top + static_cast<int>((track_h - thumb_h) * (10.0 / 50.0));
  EXPECT_NE(testing::fill_of(d, Rect{track.x + 1, thumb_y, 8, thumb_h}), nullptr);
  ASSERT_EQ(d.triangles.size(), 2u);
  // The up arrow's tip is above its base, the down arrow's below.
  EXPECT_LT((*d.triangles[0].points)[0].y, (*d.triangles[0].points)[1].y);
  EXPECT_GT((*d.triangles[1].points)[0].y, (*d.triangles[1].points)[1].y);

  // At the end of the list the thumb sits at the bottom of the track.
  detail::set_section_scroll_flags(state, OBJECTS, true, false, 40);
  ChromeDrawLists end;
  detail::draw_section_scroll_controls(end, state, OBJECTS);
  // The stored scroll is still 10, so this position comes from the cleared down flag and not from
  // the scroll fraction. Only the up arrow remains.
  EXPECT_NE(testing::fill_of(end, Rect{track.x + 1, top + track_h - thumb_h, 8, thumb_h}), nullptr);
  EXPECT_EQ(end.triangles.size(), 1u);
  ChromeDrawLists outside;
  detail::draw_section_scroll_controls(outside, state, 9);
  EXPECT_TRUE(outside.rectangles.empty());
}

TEST_F(BottomSectionsTest, EmptyPaletteLeavesBothFlagsFalseAndScrollAtZero) {
  ChromeState state;
  // Scroll and flags start with stale values, so the test shows that drawing an empty palette
  // resets them instead of leaving them alone.
  state.section_scroll[model::SECTION_RGB] = 4;
  state.section_can_scroll_up[model::SECTION_RGB] = true;
  state.section_can_scroll_down[model::SECTION_RGB] = true;
  model::EditorSettings settings;
  ChromeDrawLists d;
  detail::draw_rgb_panel(d, state, settings);
  EXPECT_TRUE(hits_of(d, "rgb_swatch").empty());
  EXPECT_FALSE(state.section_can_scroll_up[model::SECTION_RGB]);
  EXPECT_FALSE(state.section_can_scroll_down[model::SECTION_RGB]);
  EXPECT_EQ(state.section_scroll[model::SECTION_RGB], 0);
}

TEST_F(BottomSectionsTest, SelectedAndMultiSwatchesGetTheAccentOutline) {
  model::EditorSettings settings;
  settings.rgb_palette = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
  // The second pass uses -1 for no single selection, which leaves the multi-selection as the only
  // source of outlines.
  for (int selected : {2, -1}) {
    ChromeState state;
    state.selected_rgb_index = selected;
    state.multi_rgb = {0};
    ChromeDrawLists d;
    detail::draw_rgb_panel(d, state, settings);
    const auto swatches = hits_of(d, "rgb_swatch");
    ASSERT_EQ(swatches.size(), 4u);
    const Rect first = swatches[0]->rect;
    EXPECT_EQ(first.w, detail::RGB_PANEL_SWATCH);
    // Swatch 1 lies directly below swatch 0 with 10 px between them, so the palette fills
    // downwards first.
    EXPECT_EQ(swatches[1]->rect.y, first.y + detail::RGB_PANEL_SWATCH + 10);
    std::vector<int> outlined;
    for (const auto& r : d.rectangles) {
      // Picks out the outlines by being unfilled and 2.5 wide; other rectangles in the list are
      // passed over.
      if (r.fill || r.width != 2.5) continue;
      EXPECT_TRUE(same_color(*r.color, model::COL_ACCENT));
      for (const HitTarget* h : swatches) {
        // An outline lies 2 px outside its swatch. The left edge and the bottom edge together
        // identify one swatch in the grid.
        if (r.corner_0->x == h->rect.x - 2 && r.corner_3->y == h->rect.y1() + 2) outlined.push_back(h->index);
      }
    }
    EXPECT_EQ(outlined, selected == 2 ? std::vector<int>({0, 2}) : std::vector<int>({0}));
    ASSERT_NE(testing::fill_of(d, swatches[3]->rect), nullptr);
    EXPECT_TRUE(same_color(*testing::fill_of(d, swatches[3]->rect)->color, {1, 1, 0}));
  }
}

TEST_F(BottomSectionsTest, SecondRegistrationRepeatsSwatchesScrollAndEdit) {
  model::EditorSettings settings;
  // 200 colours are more than the panel shows, so with a scroll of 1 there are items both above
  // and below.
  settings.rgb_palette.assign(200, {0.5, 0.5, 0.5});
  ChromeState state;
  state.section_scroll[model::SECTION_RGB] = 1;
  ChromeDrawLists d;
  detail::reregister_rgb_panel_hits(d, state, settings);
  // At least one swatch plus the three controls checked from the end of the list; fewer would make
  // the indexing below wrap around.
  ASSERT_GE(d.hits.size(), 4u);
  EXPECT_EQ(d.hits.front().index, 1);
  const size_t n = d.hits.size();
  // The controls must follow the swatches in exactly this order, with the edit button last.
  EXPECT_EQ(d.hits[n - 3].kind, "section_scroll_up");
  EXPECT_EQ(d.hits[n - 2].kind, "section_scroll_down");
  EXPECT_EQ(d.hits[n - 1].kind, "rgb_edit");
  EXPECT_EQ(d.hits[n - 1].rect, model::section_edit_rect(model::SECTION_RGB));
}

}  // namespace
}  // namespace morlo::chrome

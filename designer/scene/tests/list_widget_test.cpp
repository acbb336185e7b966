// designer/scene/tests/list_widget_test.cpp — the records a list panel queues: bands, zebra rows and
// selection, fitted cell text, dividers, border, status line, title button, the friends-search
// toolbar in each mode and the scroll bar.
#include "designer/scene/list_widget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "designer/model/editor_model.h"
#include "designer/scene/friends_search.h"
#include "designer/scene/list_layout.h"
#include "tests/support/recording_renderer/recording_renderer.h"

namespace morlo::scene {
namespace {

using engine::Color;
using engine::Vec3;
using model::EditorObject;
using testing::DrawCall;
using testing::RecordingRenderer;

Color c(const Rgb& rgb) { return engine::color_from_rgb(rgb); }
// Scales each channel by 0.6, so 0.5 becomes 0.3. The selection tests compare with exact equality,
// so this factor has to change together with the widget's.
Color dark(const Rgb& rgb) { return engine::color_from_rgb({rgb[0] * 0.6, rgb[1] * 0.6, rgb[2] * 0.6}); }

// The zero sizes are not a real geometry: drawing works out the size and stores it in the object,
// so tests read list_w and list_h only after draw_list has run. Each item gets a ten-digit code, a
// form that drawing leaves as it is, so tests can look up "1000000000" literally.
EditorObject friends_list(int items = 0) {
  EditorObject o{.name = "Friends", .kind = std::string(model::KIND_LIST)};
  o.list_type = "friends";
  o.font_size = 18;
  o.x = 500;
  o.y = 500;
  o.list_w = 0;
  o.list_h = 0;
  o.rect_w = 0;
  o.rect_h = 0;
  for (int i = 0; i < items; ++i) o.list_items.push_back({"u" + std::to_string(i), std::to_string(1000000000 + i)});
  return o;
}

// The filled rectangles of the body that start at the list's left edge, top to bottom (the panel
// base excluded).
std::vector<const engine::RectangleOptions*> body_rows(const RecordingRenderer& r, EditorObject o) {
  // Positions are centres and y grows downwards. With a list_h of 420 centred on 500 and bands of
  // 60, the body starts at 290 + 60 = 350.
  const double body_top = o.y - o.list_h / 2 + list_metrics(o).bands_h();
  std::vector<const engine::RectangleOptions*> out;
  for (const auto* rect : r.rectangles()) {
    // Outlines are skipped, and so are calls without a size or centre, which the checks below
    // dereference.
    if (!rect->fill || !rect->lengths || !rect->center) continue;
    // The left edge is the centre minus half the width. This drops the gutter, the scroll bar and
    // the title button, which start further right.
    if (std::abs(rect->center->x - rect->lengths->width / 2 - (o.x - o.list_w / 2)) > 1e-6) continue;
    // The panel base shares the rows' left edge and is told apart by having the list's full
    // height.
    if (rect->lengths->height == o.list_h) continue;
    // The title and header bands also start at the left edge, but above the body. The small slack
    // absorbs rounding in the halved heights.
    if (rect->center->y - rect->lengths->height / 2 < body_top - 1e-9) continue;
    // Nothing is sorted here: rows[i] is the i-th row from the top because the list records its
    // rows going downwards.
    out.push_back(rect);
  }
  return out;
}

// Compares whole strings, so "Add" does not match a recorded "Add +", and a shortened cell is not
// found by its full text.
bool has_text(const RecordingRenderer& r, const std::string& text) {
  const auto texts = r.texts();
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The first rectangle call that satisfies `pred`, or null.
template <class Pred>
const engine::RectangleOptions* find_rect(const RecordingRenderer& r, Pred pred) {
  for (const auto* rect : r.rectangles()) {
    if (pred(rect)) return rect;
  }
  return nullptr;
}

// The caret is recognised only by its width of exactly 2.5. If the widget's caret width changes,
// this must follow, or the tests that expect no caret would pass without checking anything.
const engine::RectangleOptions* caret_of(const RecordingRenderer& r) {
  return find_rect(r, [](const auto* rect) { return rect->lengths && rect->lengths->width == 2.5; });
}

// Returns the first textbox whose whole text matches, or null. Tests look calls up again after
// each reset instead of keeping the old pointers.
const testing::TextboxCall* text_call(const RecordingRenderer& r, const std::string& text) {
  for (const auto* t : r.textboxes()) {
    if (t->text == text) return t;
  }
  return nullptr;
}

// With no items the body is still filled: 12 rows of 30 pixels, 360 in all, the height the scroll
// tests count on.
TEST(ListWidgetTest, AnEmptyListDrawsItsZebraRowsAndNoScrollBar) {
  EditorObject o = friends_list();
  RecordingRenderer r;
  draw_list(r, o);
  const auto rows = body_rows(r, o);
  ASSERT_EQ(rows.size(), 12u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Even rows take default colour 4 and odd rows colour 5, counted from the top of the body.
    EXPECT_EQ(rows[i]->color, c(i % 2 == 0 ? LIST_COLOR_DEFAULTS[4] : LIST_COLOR_DEFAULTS[5])) << i;
    EXPECT_EQ(rows[i]->lengths->height, 30);
  }
  EXPECT_EQ(r.count(DrawCall::OverlayRectangle), 0u);
  // Base, title band and header band come first, in that order.
  const auto rects = r.rectangles();
  ASSERT_GE(rects.size(), 3u);
  EXPECT_EQ(rects[0]->lengths->height, o.list_h);
  EXPECT_EQ(rects[0]->color, c(LIST_COLOR_DEFAULTS[4]));
  EXPECT_EQ(rects[1]->color, c(LIST_COLOR_DEFAULTS[0]));
  EXPECT_EQ(rects[2]->color, c(LIST_COLOR_DEFAULTS[2]));
  // The fixture sets no title and no column names, so these three texts are what a list of type
  // "friends" supplies by itself.
  EXPECT_TRUE(has_text(r, "Friends List"));
  EXPECT_TRUE(has_text(r, "Username"));
  EXPECT_TRUE(has_text(r, "Friend Code"));
}

// With 30 items and 12 visible rows the furthest scroll is 30 - 12 = 18, so 25 is pulled back to
// 18 and items u18 to u29 are shown.
TEST(ListWidgetTest, AScrollPastTheLastPageIsClampedAndWrittenBack) {
  EditorObject o = friends_list(30);
  o.list_scroll = 25;
  RecordingRenderer r;
  draw_list(r, o);
  // The clamped value has to land in the object itself, not just in the drawing, so that later
  // scrolling starts from the real position.
  EXPECT_EQ(o.list_scroll, 18);
  EXPECT_TRUE(has_text(r, "u18"));
  EXPECT_TRUE(has_text(r, "u29"));
  EXPECT_FALSE(has_text(r, "u17"));
  // Scrolled: the bar is drawn in the list's own pass, after the body, the thumb at the bottom of its
  // track; nothing goes to the front pass, where it would cover dialogs.
  EXPECT_EQ(r.count(DrawCall::OverlayRectangle), 0u);
  const auto all = r.args_of<engine::RectangleOptions>(DrawCall::Rectangle);
  ASSERT_GE(all.size(), 2u);
  // The bar is drawn after everything else in this list, so its track and thumb are the last two
  // rectangles, in that order.
  const std::vector bars(all.end() - 2, all.end());
  // 60 is the title band plus the header band, 30 each.
  const double body_top = o.y - o.list_h / 2 + 60;
  EXPECT_EQ(bars[0]->center->x, o.x + o.list_w / 2 - 6);
  EXPECT_EQ(bars[0]->lengths->width, 6);
  EXPECT_EQ(bars[0]->lengths->height, 360 - 4);
  EXPECT_EQ(bars[0]->color, (Color{0.1, 0.1, 0.12, 1}));
  // The thumb takes the visible share of the body: 360 * 12 / 30 = 144.
  const double thumb_h = 360.0 * 12 / 30;
  EXPECT_DOUBLE_EQ(bars[1]->lengths->height, thumb_h);
  // The thumb travels inside a margin of 4 at each end. Its free travel is 360 - 8 - 144 = 208, so
  // at full scroll its centre is 4 + 72 + 208 = 284 below the body's top and its lower edge at
  // 356.
  EXPECT_DOUBLE_EQ(bars[1]->center->y, body_top + 4 + thumb_h / 2 + (360 - 8 - thumb_h));
  EXPECT_EQ(bars[1]->corner_radius, 2);
}

// Thirteen items are one more than the 12 rows, the smallest count that needs a bar. At scroll 0
// the last item, u12, stays out of view.
TEST(ListWidgetTest, ItemsBelowTheLastRowShowTheBarAtTheTop) {
  EditorObject o = friends_list(13);
  RecordingRenderer r;
  draw_list(r, o);
  const auto all = r.args_of<engine::RectangleOptions>(DrawCall::Rectangle);
  ASSERT_GE(all.size(), 2u);
  const std::vector bars(all.end() - 2, all.end());
  const double body_top = o.y - o.list_h / 2 + 60;
  // Uses the recorded thumb height, so this checks only the position: the top margin of 4 and no
  // travel yet.
  EXPECT_DOUBLE_EQ(bars[1]->center->y, body_top + 4 + bars[1]->lengths->height / 2);
  EXPECT_FALSE(has_text(r, "u12"));
}

TEST(ListWidgetTest, CellTextSitsFourPixelsIntoItsColumnAndCentredOnItsRow) {
  EditorObject o = friends_list(1);
  RecordingRenderer r;
  draw_list(r, o);
  const auto* cell = text_call(r, "u0");
  ASSERT_NE(cell, nullptr);
  const double x0 = o.x - o.list_w / 2;
  const double body_top = o.y - o.list_h / 2 + 60;
  // Columns start 10 pixels in from the list's left edge, and the text another 4 inside its
  // column.
  EXPECT_EQ(cell->options.position.x, x0 + 10 + 4);
  // The anchor is the text's top, so the line is raised from the row's centre by 0.55 of the font
  // size: 15 - 9.9 puts it 5.1 below the body's top.
  EXPECT_DOUBLE_EQ(cell->options.position.y, body_top + 15 - 0.55 * 18);
  EXPECT_EQ(cell->options.anchor, "top_left");
  EXPECT_FALSE(cell->options.bold);
  EXPECT_EQ(cell->options.color, c(LIST_COLOR_DEFAULTS[6]));
  const auto* code = text_call(r, "1000000000");
  ASSERT_NE(code, nullptr);
  const ListMetrics m = list_metrics(o);
  // The second column begins after the first one's width and a gap of 12.
  EXPECT_DOUBLE_EQ(code->options.position.x, x0 + 10 + m.col_ws[0] + 12 + 4);
  const auto* header = text_call(r, "Username");
  ASSERT_NE(header, nullptr);
  EXPECT_TRUE(header->options.bold);
  EXPECT_EQ(header->options.anchor, "center");
  // Unlike cells, headers are centred on their column, so there is no padding of 4 in this sum.
  EXPECT_DOUBLE_EQ(header->options.position.x, x0 + 10 + m.col_ws[0] / 2);
}

TEST(ListWidgetTest, LongCellsAreEllipsizedToTheirColumn) {
  EditorObject o = friends_list();
  o.list_items = {{"A very long user name that can never fit in one column", "1"}};
  RecordingRenderer r;
  draw_list(r, o);
  const ListMetrics m = list_metrics(o);
  // The limit is the column width less 4 pixels of padding on each side. The expected text comes
  // from the same helper the layout offers, so the test checks the width, font and size the widget
  // uses; the next line makes sure the sample really was cut.
  const std::string expected = ellipsize_text(o.list_items[0][0], m.col_ws[0] - 8, "arial", 18);
  EXPECT_EQ(expected.substr(expected.size() - 3), "...");
  EXPECT_TRUE(has_text(r, expected));
}

TEST(ListWidgetTest, WrappedItemsTakeTwoUnitsAndTheLastFreeUnitShowsOnlyTheFirstLine) {
  EditorObject o = friends_list();
  o.list_wrap = true;
  // Here the row count means units of 30 pixels: the two-line first item takes two units and "x"
  // the third, which leaves no room for the last item.
  o.list_rows = 3;
  o.list_items = {{"alpha beta gamma delta epsilon zeta eta theta", "1"}, {"x", "2"}, {"iota kappa lambda mu nu xi omicron", "3"}};
  const ListMetrics m = list_metrics(o);
  const auto first = fit_cell_text(o.list_items[0][0], m.col_ws[0] - 8, "arial", 18, true);
  const auto third = fit_cell_text(o.list_items[2][0], m.col_ws[0] - 8, "arial", 18, true);
  // Guards the samples: if a font change let either text fit on one line, the row heights expected
  // below would no longer mean anything.
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(third.size(), 2u);
  RecordingRenderer r;
  draw_list(r, o);
  const auto rows = body_rows(r, o);
  ASSERT_EQ(rows.size(), 2u);  // two units, then one
  EXPECT_EQ(rows[0]->lengths->height, 60);
  EXPECT_EQ(rows[1]->lengths->height, 30);
  EXPECT_TRUE(has_text(r, first[0]));
  EXPECT_TRUE(has_text(r, first[1]));
  EXPECT_TRUE(has_text(r, "x"));
  EXPECT_FALSE(has_text(r, third[0]));
  // The two lines of the first item stack unit_h apart about the row's centre.
  const double body_top = o.y - o.list_h / 2 + 60;
  EXPECT_DOUBLE_EQ(text_call(r, first[0])->options.position.y, body_top + 15 - 0.55 * 18);
  // Line n is centred at 15 + 30n below the row's top, so the second line of the 60-pixel row sits
  // around 45.
  EXPECT_DOUBLE_EQ(text_call(r, first[1])->options.position.y, body_top + 45 - 0.55 * 18);

  // Scrolled to the third item, which reaches the last free unit.
  o.list_scroll = 1;
  // The recorder keeps adding calls, so without a reset texts of the previous draw would still be
  // found.
  r.reset();
  draw_list(r, o);
  EXPECT_EQ(o.list_scroll, 1);
  const auto scrolled = body_rows(r, o);
  ASSERT_EQ(scrolled.size(), 2u);
  // From item 1 on, "x" takes one unit and the wrapped item two, which fills the three units
  // exactly, so nothing is cut yet.
  EXPECT_EQ(scrolled[1]->lengths->height, 60);
  // With two units, "x" uses the first and the wrapped item gets only one of the two it needs. It
  // is drawn 30 high with its first line alone.
  o.list_rows = 2;
  o.list_scroll = 1;
  r.reset();
  draw_list(r, o);
  const auto cut = body_rows(r, o);
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_EQ(cut[1]->lengths->height, 30);
  EXPECT_TRUE(has_text(r, third[0]));
  EXPECT_FALSE(has_text(r, third[1]));
  double bottom = 0;
  // Finds the lowest edge of the rows, to show that a cut item does not spill past the panel.
  for (const auto* row : cut) bottom = std::max(bottom, row->center->y + row->lengths->height / 2);
  EXPECT_LE(bottom, o.y + o.list_h / 2 + 1e-9);
}

// Row 1 is odd, so it is the darkened form of colour 5 that is expected. The neighbours on both
// sides keep their plain colours.
TEST(ListWidgetTest, TheSelectedRowIsDarkened) {
  EditorObject o = friends_list(4);
  o.list_selected_row = 1;
  RecordingRenderer r;
  draw_list(r, o);
  const auto rows = body_rows(r, o);
  EXPECT_EQ(rows[0]->color, c(LIST_COLOR_DEFAULTS[4]));
  EXPECT_EQ(rows[1]->color, dark(LIST_COLOR_DEFAULTS[5]));
  EXPECT_EQ(rows[2]->color, c(LIST_COLOR_DEFAULTS[4]));
}

TEST(ListWidgetTest, AClosedDropdownShowsOnlyItsSelectedItemUndarkened) {
  EditorObject o = friends_list();
  o.list_type = "dropdown";
  o.list_show_header = false;
  o.list_items = {{"1920x1080"}, {"1280x720"}, {"800x600"}};
  o.list_selected_row = 1;
  RecordingRenderer r;
  draw_list(r, o);
  EXPECT_TRUE(has_text(r, "1280x720"));
  EXPECT_FALSE(has_text(r, "1920x1080"));
  EXPECT_FALSE(has_text(r, "800x600"));
  // Item 1 is still selected here, yet no rectangle may carry the darkened colour: a closed
  // dropdown shows its choice as text only.
  for (const auto* rect : r.rectangles()) EXPECT_NE(rect->color, dark(LIST_COLOR_DEFAULTS[4]));

  // Works on a copy, because the open case further down needs the items and the selection again.
  EditorObject empty = o;
  empty.list_items.clear();
  r.reset();
  draw_list(r, empty);
  // With no items there is nothing to select, and an em dash stands in for the text.
  EXPECT_TRUE(has_text(r, "\u2014"));

  // Opening the same list brings back the items that were left out while it was closed.
  o.list_dropdown_open = true;
  r.reset();
  draw_list(r, o);
  EXPECT_TRUE(has_text(r, "1920x1080"));
  EXPECT_TRUE(has_text(r, "800x600"));
}

TEST(ListWidgetTest, DividersAndColumnLines) {
  EditorObject o = friends_list(2);
  o.list_rows = 3;
  RecordingRenderer r;
  draw_list(r, o);
  const ListMetrics m = list_metrics(o);
  const double x0 = o.x - m.w / 2;
  const double y0 = o.y - m.h / 2;
  std::vector<double> horizontal;
  std::vector<double> vertical;
  for (const auto* line : r.lines()) {
    EXPECT_EQ(line->color, (Color{0, 0, 0, 1}));
    EXPECT_EQ(line->width, 1.5);
    // A line whose ends share a y is a divider; the others are column lines.
    if (line->p0->y == line->p1->y) {
      horizontal.push_back(line->p0->y);
      EXPECT_EQ(line->p0->x, x0 + 1);
      // Dividers stop 10 pixels short of the right edge, leaving the scroll gutter free.
      EXPECT_EQ(line->p1->x, x0 + m.w - 10);
    } else {
      vertical.push_back(line->p0->x);
      EXPECT_EQ(line->p0->y, y0 + 30);
      EXPECT_EQ(line->p1->y, y0 + m.h - 1);
    }
  }
  // Under the title, under the header, and between the three rows.
  EXPECT_EQ(horizontal, (std::vector<double>{y0 + 30, y0 + 60, y0 + 90, y0 + 120}));
  // Two columns need a single line, placed in the middle of the 12-pixel gap between them.
  EXPECT_EQ(vertical, (std::vector<double>{x0 + 10 + m.col_ws[0] + 6}));
}

TEST(ListWidgetTest, BorderWidthZeroDrawsNoBorderAndTheDefaultIsOneAndAHalf) {
  EditorObject o = friends_list();
  RecordingRenderer r;
  draw_list(r, o);
  // Collects afresh at each call, since the recorder is captured by reference, so the same lambda
  // serves after the reset. The border is the one rectangle that is not filled.
  const auto outlines = [&] {
    std::vector<const engine::RectangleOptions*> out;
    for (const auto* rect : r.rectangles()) {
      if (!rect->fill) out.push_back(rect);
    }
    return out;
  };
  ASSERT_EQ(outlines().size(), 1u);
  EXPECT_EQ(outlines()[0]->width, 1.5);
  EXPECT_EQ(outlines()[0]->color, c(LIST_COLOR_DEFAULTS[7]));
  // Zero is a real setting here and turns the border off; it does not fall back to the default of
  // 1.5.
  o.list_border_width = 0;
  r.reset();
  draw_list(r, o);
  EXPECT_TRUE(outlines().empty());
}

TEST(ListWidgetTest, TheTitleButtonSitsRightOfACentredTitle) {
  EditorObject o = friends_list();
  o.list_title_btn = true;
  o.list_btn_layers = 2;
  o.list_btn_layer_gaps = {4};
  RecordingRenderer r;
  draw_list(r, o);
  const auto geom = list_title_btn_geom(o);
  ASSERT_TRUE(geom.has_value());
  const auto* title = text_call(r, "Friends List");
  ASSERT_NE(title, nullptr);
  // The title is centred in the space between the list's left edge and the button's left edge, not
  // on the whole list, so the two do not collide.
  EXPECT_DOUBLE_EQ(title->options.position.x, (o.x - o.list_w / 2 + geom->x0) / 2);
  EXPECT_TRUE(title->options.bold);
  EXPECT_EQ(title->options.font_size, 20);
  const auto tris = r.triangles();
  ASSERT_EQ(tris.size(), 1u);
  EXPECT_EQ(tris[0]->color, c(LIST_BTN_TRI_DEFAULT));
  // The button's square has no mark of its own in the recording, so it is found by the size and
  // centre x that the geometry helper reports.
  const auto* square = find_rect(r, [&](const auto* rect) {
    return rect->lengths && rect->lengths->width == geom->size && rect->center && rect->center->x == geom->cx;
  });
  ASSERT_NE(square, nullptr);
  // Two button layers give one entry, because the base layer is the rectangle itself and only the
  // inner one is listed.
  EXPECT_EQ(square->layers.size(), 1u);
  EXPECT_EQ(square->color, c(LIST_BTN_RECT_DEFAULT));
}

// ---- friends-search lists -------------------------------------------------------------------------------

EditorObject search_list() {
  EditorObject o = friends_list();
  // The type is what swaps the header for the toolbar; size, font and position stay those of
  // friends_list.
  o.list_type = "friends_search";
  o.list_items = {{"Ann", "1111100001"}, {"Bob", "1111100002"}, {"Cy", "1111100003"}};
  return o;
}

TEST(FriendsSearchWidgetTest, BaseModeShowsTheThreeButtonsAndNoTitleButton) {
  EditorObject o = search_list();
  // Both settings are filled in on purpose, to show that a friends-search list keeps its own title
  // and draws no title button.
  o.list_title_btn = true;
  o.list_title = "Ignored";
  RecordingRenderer r;
  draw_list(r, o, {.now_seconds = 0});
  for (const char* label : {"Add +", "Search", "Delete"}) EXPECT_TRUE(has_text(r, label)) << label;
  EXPECT_FALSE(has_text(r, "Back"));
  EXPECT_TRUE(r.triangles().empty());
  const auto* title = text_call(r, "Friends List");
  ASSERT_NE(title, nullptr);
  // With no button to make room for, the title is centred on the whole list.
  EXPECT_EQ(title->options.position.x, o.x);
  const auto xs = base_toolbar_btn_xs(o.x - o.list_w / 2, o.list_w, 18);
  const auto* add = text_call(r, "Add +");
  EXPECT_DOUBLE_EQ(add->options.position.x, (xs[0].x0 + xs[0].x1) / 2);
  // The toolbar fills the second band, where other lists have their header: 30 for the title, then
  // half of the next 30.
  EXPECT_DOUBLE_EQ(add->options.position.y, o.y - o.list_h / 2 + 30 + 15);
  EXPECT_EQ(add->options.box_width, xs[0].width());
  EXPECT_EQ(add->options.pad_left, 5);
  EXPECT_EQ(add->options.color, (Color{0, 0, 0, 1}));
  EXPECT_TRUE(add->options.bold);
  EXPECT_EQ(add->options.font_size, 17);
}

TEST(FriendsSearchWidgetTest, AFocusedEmptyQueryShowsABlinkingCaretInTheMiddle) {
  EditorObject o = search_list();
  // set_mode also gives the query the focus, as the next line confirms, so a test that needs an
  // unfocused field has to clear the flag afterwards.
  set_mode(o, "search");
  ASSERT_TRUE(o.list_friends_query_focus);
  RecordingRenderer r;
  draw_list(r, o, {.now_seconds = 10.2});  // 20.4: even, shown
  EXPECT_FALSE(has_text(r, "Filter friends\u2026"));
  const double x0 = o.x - o.list_w / 2;
  const double back_w = back_btn_width(18);
  // The field starts after the Back button with 8 pixels on either side of it, and ends 8 before
  // the list's right edge.
  const double field_x0 = x0 + 8 + back_w + 8;
  const double field_x1 = x0 + o.list_w - 8;
  const auto* caret = caret_of(r);
  ASSERT_NE(caret, nullptr);
  // The query is centred in its field, so with nothing typed the caret stands in the field's
  // middle.
  EXPECT_DOUBLE_EQ(caret->center->x, (field_x0 + field_x1) / 2);
  EXPECT_EQ(caret->color, (Color{0, 0, 0, 1}));
  EXPECT_TRUE(has_text(r, "Back"));
  // The Add button belongs to add mode alone; in search mode the field reaches to the right
  // margin.
  EXPECT_FALSE(has_text(r, "Add"));

  r.reset();
  draw_list(r, o, {.now_seconds = 10.6});  // 21.2: odd, hidden
  EXPECT_EQ(caret_of(r), nullptr);
}

TEST(FriendsSearchWidgetTest, TheCallersCaretPhaseWinsOverTheClock) {
  EditorObject o = search_list();
  set_mode(o, "search");
  RecordingRenderer r;
  // caret_on is optional. When it is left out, as in the other tests, the half-second phase of the
  // clock decides.
  draw_list(r, o, {.now_seconds = 10.6, .caret_on = true});  // the clock alone would hide it
  EXPECT_NE(caret_of(r), nullptr);
  r.reset();
  draw_list(r, o, {.now_seconds = 10.2, .caret_on = false});  // the clock alone would show it
  EXPECT_EQ(caret_of(r), nullptr);
}

TEST(FriendsSearchWidgetTest, AnUnfocusedEmptyQueryShowsTheModePlaceholderInGrey) {
  for (auto [mode, placeholder] : {std::pair{"add", "Type a name or friend code\u2026"},
                                   std::pair{"search", "Filter friends\u2026"},
                                   std::pair{"delete", "Filter friends to delete\u2026"}}) {
    EditorObject o = search_list();
    set_mode(o, mode);
    // Has to follow set_mode, which turns the focus on; with the focus kept, the caret would
    // replace the placeholder.
    o.list_friends_query_focus = false;
    RecordingRenderer r;
    draw_list(r, o, {.now_seconds = 0});
    const auto* hint = text_call(r, placeholder);
    ASSERT_NE(hint, nullptr) << mode;
    EXPECT_EQ(hint->options.color, (Color{0.45, 0.45, 0.48, 1}));
    EXPECT_FALSE(hint->options.bold);
    EXPECT_EQ(hint->options.font_size, 16);
    // mode is a character pointer, so it is made a string first; comparing the pointers would
    // compare addresses, not text.
    EXPECT_EQ(has_text(r, "Add"), std::string(mode) == "add") << mode;
  }
}

TEST(FriendsSearchWidgetTest, ATypedQueryIsShownAndTheCaretFollowsIt) {
  EditorObject o = search_list();
  set_mode(o, "search");
  set_query(o, "bo");
  RecordingRenderer r;
  draw_list(r, o, {.now_seconds = 0});
  EXPECT_TRUE(has_text(r, "bo"));
  // The filter ignores case: "bo" keeps Bob and drops Ann.
  EXPECT_TRUE(has_text(r, "Bob"));
  EXPECT_FALSE(has_text(r, "Ann"));
  const auto* caret = caret_of(r);
  ASSERT_NE(caret, nullptr);
  const auto* query = text_call(r, "bo");
  // The query is placed by its middle, so its right end is half its width further on, and the
  // caret's centre comes 1.5 after that. The width must be measured bold at 17, as the text is
  // drawn.
  EXPECT_DOUBLE_EQ(caret->center->x, query->options.position.x + measure_text_width("bo", "arial", 17, true) / 2 + 1.5);
}

TEST(FriendsSearchWidgetTest, InAddModePickedCodesHighlightTheirRowsWhateverTheCase) {
  EditorObject o = search_list();
  o.list_friends_mode = "add";
  o.list_items = {{"Dee", "12ab000001"}, {"Eve", "12AB000002"}, {"Fay", "12ab000003"}};
  o.list_type = "friendssearch";  // keeps its codes as they are
  // The picks differ from the items in case and carry stray spaces: " 12AB000001" must still match
  // "12ab000001". The third code is not picked, so its row keeps the zebra colour.
  o.extras[std::string(FRIENDS_SELECTED_EXTRA)] = Json::array({" 12AB000001", "12ab000002 "});
  RecordingRenderer r;
  draw_list(r, o, {.now_seconds = 0});
  auto rows = body_rows(r, o);
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[0]->color, c(FRIEND_PICKED_RGB));
  EXPECT_EQ(rows[1]->color, c(FRIEND_PICKED_RGB));
  EXPECT_EQ(rows[2]->color, c(LIST_COLOR_DEFAULTS[4]));

  o.list_friends_mode = "search";  // picks count only in add mode
  r.reset();
  draw_list(r, o, {.now_seconds = 0});
  rows = body_rows(r, o);
  EXPECT_EQ(rows[0]->color, c(LIST_COLOR_DEFAULTS[4]));
}

TEST(FriendsSearchWidgetTest, TheStatusLineIsDrawnSixteenAboveFriendsSearchListsOnly) {
  EditorObject o = search_list();
  o.extras[std::string(FRIENDS_STATUS_EXTRA)] = "Request sent";
  RecordingRenderer r;
  draw_list(r, o, {.now_seconds = 0});
  const auto* status = text_call(r, "Request sent");
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->options.position.x, o.x);
  // The line lies outside the panel, 16 pixels above its top edge.
  EXPECT_EQ(status->options.position.y, o.y - o.list_h / 2 - 16);
  EXPECT_EQ(status->options.font_size, 16);
  EXPECT_TRUE(status->options.bold);
  EXPECT_EQ(status->options.color, (Color{0.15, 0.75, 0.35, 1}));

  // The same text on an ordinary list is ignored, so the list type decides and not the presence of
  // the extra.
  EditorObject plain = friends_list();
  plain.extras[std::string(FRIENDS_STATUS_EXTRA)] = "Request sent";
  r.reset();
  draw_list(r, plain);
  EXPECT_FALSE(has_text(r, "Request sent"));
}

TEST(ListWidgetTest, RowsAndDividersEndAtOneRightEdgeBesideOneGutterBand) {
  EditorObject o = friends_list(3);
  RecordingRenderer r;
  draw_list(r, o);
  const ListMetrics m = list_metrics(o);
  // Every row, including the blank ones after the three items, ends where the gutter begins, and
  // at least 6 pixels are kept for it.
  const double right = o.x + o.list_w / 2 - std::max(6.0, m.scroll_gutter);
  const auto rows = body_rows(r, o);
  ASSERT_EQ(rows.size(), 12u);
  for (const auto* row : rows) EXPECT_NEAR(row->center->x + row->lengths->width / 2, right, 1e-6);
  // The gutter is the filled rectangle whose left edge lies on the line where the rows end.
  const auto* gutter = find_rect(r, [&](const auto* rect) {
    return rect->fill && rect->center && rect->lengths && std::abs(rect->center->x - rect->lengths->width / 2 - right) < 1e-6;
  });
  ASSERT_NE(gutter, nullptr);
  EXPECT_NEAR(gutter->lengths->height, o.list_h - m.bands_h(), 1e-6) << "one band down the whole body";
}

TEST(FriendsSearchWidgetTest, AnAccountsFriendCodeIsShownAsItIsAndOtherCodesTakeTheTenDigits) {
  EditorObject o = friends_list();
  o.list_items = {{"Bob", "5777-D220"}, {"Sam", "12-34"}, {"Tia", "0123456789"}};
  RecordingRenderer r;
  draw_list(r, o);
  // Drawing rewrites the codes in the object itself. "12-34" loses its dash and is padded with
  // zeros to ten digits, while a code of the account form is kept, letter and dash included.
  EXPECT_EQ(o.list_items[0][1], "5777-D220");
  EXPECT_EQ(o.list_items[1][1], "0000001234");
  EXPECT_EQ(o.list_items[2][1], "0123456789");
  EXPECT_TRUE(has_text(r, "5777-D220"));
}

TEST(FriendsSearchWidgetTest, AListWithoutRowsShowsItsLineInsteadOfBlankRows) {
  EditorObject o = search_list();
  o.list_items.clear();
  o.extras[std::string(FRIENDS_EMPTY_EXTRA)] = "No friends yet\nPress \"Add +\" and type a friend code";
  RecordingRenderer r;
  draw_list(r, o, {.now_seconds = 0});
  EXPECT_TRUE(has_text(r, "No friends yet"));
  const testing::TextboxCall* second = nullptr;
  // Searches by prefix, because the second line may be shortened to fit the list and then no
  // longer equals the text that was set.
  for (const auto* t : r.textboxes())
    if (t->text.starts_with("Press")) second = t;
  ASSERT_NE(second, nullptr);
  EXPECT_LE(measure_text_width(second->text, "arial", list_metrics(o).fs), o.list_w) << "wider than the list";
  EXPECT_GT(second->options.position.y, text_call(r, "No friends yet")->options.position.y);
  const auto rows = body_rows(r, o);
  ASSERT_EQ(rows.size(), 1u) << "one panel, no zebra rows";
  // The line gets one panel over the whole body, so it is not striped by rows behind it.
  EXPECT_NEAR(rows[0]->lengths->height, o.list_h - list_metrics(o).bands_h(), 1e-6);

  o.list_items = {{"Bob", "5777-D220"}};  // with a row the line goes
  r.reset();
  draw_list(r, o, {.now_seconds = 0});
  EXPECT_FALSE(has_text(r, "No friends yet"));
}

TEST(ListWidgetTest, AnInvisibleListDrawsNothing) {
  EditorObject o = friends_list(3);
  o.transparency = 0;
  RecordingRenderer r;
  draw_list(r, o);
  // Not even a base or a border is recorded, so the check is on all calls and not just on
  // rectangles.
  EXPECT_TRUE(r.calls.empty());
}

TEST(FriendsSearchFocusTest, AFocusedQueryOfAVisibleFriendsSearchListCounts) {
  model::EditorModel model;
  // A null model is a valid argument and means that nothing has the focus.
  EXPECT_FALSE(friends_search_query_focused(nullptr));
  EXPECT_FALSE(friends_search_query_focused(&model));
  EditorObject o = search_list();
  o.list_friends_query_focus = true;
  model::append_object(model.state_at(), o);
  EXPECT_TRUE(friends_search_query_focused(&model));
  // Changes the object the model holds. Its focus flag is still set, but on another list type it
  // does not count.
  model.state_at().objects.back()->list_type = "friends";
  EXPECT_FALSE(friends_search_query_focused(&model));
  // The caret phase is not tied to a model or a list but shared by the whole program, so the test
  // ends with it switched on.
  set_friends_search_caret_on(false);
  EXPECT_FALSE(friends_search_caret_on());
  set_friends_search_caret_on(true);
  EXPECT_TRUE(friends_search_caret_on());
}

}  // namespace
}  // namespace morlo::scene

// designer/chrome/bottom_sections.cpp — packing, width planning, dividers, scroll controls and flags
// of the bottom strip's sections, and the RGBs palette.
#include "designer/chrome/bottom_sections.h"

#include <algorithm>
#include <cmath>

#include "common/numbers.h"

namespace morlo::chrome::detail {

namespace {

// Places the items of a bottom-strip list into cells and draws what goes around them. A list can
// take a width from its names, pack its items from the scroll index onward and store the resulting
// up and down flags in the state. Dividers are then derived from the cells, and the track and
// arrows from the stored flags, so the flags have to be set before the controls are drawn. The
// palette functions follow the same path with fixed square swatches, and drawing and
// re-registering share one packing step so that pictures and targets agree.
constexpr model::LayoutColor TRACK_FILL = {0.12, 0.12, 0.15};

bool valid_section(int section) { return section >= 0 && section < model::NUM_BOTTOM_COLS; }

int list_top_of(int section, const std::optional<int>& list_top) {
  return list_top ? *list_top : model::section_list_origin(section).y;
}

// n rows need n heights but only n - 1 gaps, so one gap is added to the room before dividing by
// the pitch. With 100 of room, height 20 and gap 4, 104 / 24 gives 4 rows, which take 92. The
// result is at least 1, so callers can divide by it.
int rows_that_fit(double avail, double item_h, int gap_y) {
  const double pitch = item_h + gap_y;
  if (pitch <= 0) return 1;
  return std::max(1, static_cast<int>(std::floor((avail + gap_y) / pitch)));
}

// The scroll as a whole item index, kept within the list.
int clamp_scroll(double scroll, int n) {
  // NaN and infinity become 0, and the clamp happens while the value is still a double, so the
  // cast to int cannot overflow. An empty list has 0 as both bounds.
  const double whole = std::isfinite(scroll) ? std::trunc(scroll) : 0.0;
  return static_cast<int>(std::clamp(whole, 0.0, static_cast<double>(std::max(0, n - 1))));
}

void arrow(ChromeDrawLists& lists, const Rect& r, bool up) {
  panel(lists, r, model::COL_BUTTON);
  const double cx = r.x + r.w / 2.0, cy = r.y + r.h / 2.0;
  const double s = 0.28 * std::min(r.w, r.h);
  // y grows downward, so d = 1 puts the tip above the centre and the base below it; -1 mirrors the
  // triangle.
  const double d = up ? 1.0 : -1.0;
  lists.triangles.push_back({.color = to_color(model::COL_TEXT),
                             .fill = true,
                             .points = std::array<engine::Vec3, 3>{engine::Vec3{cx, cy - d * s, 0},
                                                                   engine::Vec3{cx - s, cy + d * 0.6 * s, 0},
                                                                   engine::Vec3{cx + s, cy + d * 0.6 * s, 0}}});
}

}  // namespace

HitTarget& add_list_hit(ChromeDrawLists& lists, const Rect& r, std::string_view kind, std::string_view name, int index,
                        const ListEdit& edit) {
  HitTarget& h = add_hit(lists, r, kind, name, index);
  h.edit_kind.assign(edit.kind);
  h.edit_text.assign(edit.text);
  h.text_x = edit.x;
  h.text_y = edit.y;
  h.font_size = edit.font_size;
  h.bold = edit.bold;
  return h;
}

int section_scroll_index(const ChromeState& state, int section) {
  if (!valid_section(section) || static_cast<size_t>(section) >= state.section_scroll.size()) return 0;
  const double v = state.section_scroll[section];
  // The cap at 1e9 keeps the cast within int. The list's length is not known here, so the result
  // can still lie past its end.
  return std::isfinite(v) && v > 0 ? static_cast<int>(std::min(std::trunc(v), 1e9)) : 0;
}

// Fills a sub-column downward, then starts the next one to the right, until the items or the width
// run out. The scroll is clamped here as well, so a stale value past the end still shows the last
// item.
PackedCells pack_section_cells(int section, int n, double item_w, double item_h, const PackOptions& options) {
  PackedCells out;
  const double w = std::max<double>(options.min_item_w, item_w);
  const double h = std::max(8.0, item_h);
  const int y0 = list_top_of(section, options.list_top);
  const model::LayoutPoint origin = model::section_list_origin(section);
  const int bottom = model::section_list_max_y(section);
  const double right_limit = origin.x + model::section_list_inner_width(section);
  const int first = clamp_scroll(options.scroll, n);
  out.can_up = first > 0;
  if (n <= 0) return out;
  // Never more cells than the sub-columns that fit can hold, so one allocation serves any list length.
  const int per_col = rows_that_fit(std::max(0, bottom - y0), h, options.gap_y);
  // As with rows, one gap is added because the last column needs none after it; the extra 1
  // matches the one-pixel tolerance of the loop below. An inner width of 200 with cells of 54 and
  // gaps of 10 gives 211 / 64, so 3 columns.
  const int cols = std::max(1, static_cast<int>(std::floor((right_limit - origin.x + options.gap_x + 1) /
                                                           (w + options.gap_x))));
  out.cells.reserve(static_cast<size_t>(std::min<long long>(n - first, 1LL * per_col * cols + 1)));
  double x = origin.x, y = y0;
  int subcol = 0;
  int i = first;
  for (; i < n; ++i) {
    // Tested before placing, so a cell that would cross the bottom moves on. From top 100 to
    // bottom 200 with height 30 and gap 4, rows start at 100, 134 and 168; the next would start at
    // 202 and wraps.
    if (y + h > bottom) {
      const double nx = x + w + options.gap_x;
      // Leaving the loop here keeps i on the first item without a place, which is what makes
      // can_down true below.
      if (nx + w > right_limit + 1) break;
      x = nx;
      y = y0;
      ++subcol;
    }
    // Positions add up as doubles and are cut to whole pixels only here, so fractional heights do
    // not build up a rounding error down the column.
    out.cells.push_back({i,
                         Rect{static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h)},
                         subcol});
    y += h + options.gap_y;
  }
  out.can_down = i < n;
  return out;
}

// Matches the packing only when given the same item height, gap and list top. With no room it
// still returns 1, so a scroll press moves by at least one item.
int section_rows_per_subcol(int section, double item_h, int gap_y, std::optional<int> list_top) {
  const int avail = model::section_list_max_y(section) - list_top_of(section, list_top);
  if (avail <= 0) return 1;
  return rows_that_fit(avail, item_h, gap_y);
}

// Uses the full width when one sub-column holds the remaining items, and otherwise chooses between
// a third, a half and the names' own width. Take usable 300, gap 8 and 5 rows: 12 names needing 90
// get 94, a third; 12 needing 110 get 146, a half; 8 needing 90 get 90.
int plan_named_list_width(int section, int n, std::optional<double> widest, double item_h,
                          const PlanOptions& options) {
  const int usable = model::section_list_inner_width(section);
  const int top = list_top_of(section, options.list_top);
  const double avail = std::max(0, model::section_list_max_y(section) - top);
  const int rows = rows_that_fit(avail, item_h, options.gap_y);
  const int remaining = std::max(0, n - clamp_scroll(options.scroll, std::max(n, 1)));
  if (remaining <= 0) return usable;
  const double raw = (widest ? *widest : 60.0) + options.chrome_w + options.pad;
  int desired = std::isfinite(raw) ? static_cast<int>(std::clamp(std::trunc(raw), -1e9, 1e9)) : usable;
  // The minimum of 90 is applied last, so it wins even where the usable width is smaller.
  desired = std::max(90, std::min(desired, usable));
  if (remaining <= rows) return usable;
  const int gap = options.gap_x;
  // c is the number of sub-columns the remaining items need, rounded up, and f the number of the
  // desired width that fit side by side. For 12 items in rows of 5, c is 16 / 5 = 3.
  const int c = (remaining + rows - 1) / rows;
  const int f = std::max(1, static_cast<int>(floor_div(usable + gap, desired + gap)));
  if (c >= 3) {
    const int third = static_cast<int>(floor_div(usable - 2 * gap, 3));
    if (desired <= third && f >= 3) return std::max(90, third);
    return std::max(90, static_cast<int>(floor_div(usable - gap, 2)));
  }
  const int half = static_cast<int>(floor_div(usable - gap, 2));
  // Two columns are enough here, so short names keep their own width rather than stretching to
  // half.
  if (2 * desired + gap <= usable) return std::min(desired, half);
  return std::max(90, half);
}

void draw_subcol_dividers(ChromeDrawLists& lists, const std::vector<PackedCell>& cells, double top, double bottom) {
  if (cells.empty()) return;
  // Cells come in sub-column order, so the first cell of each sub-column follows the last of the one before.
  const PackedCell* left_first = &cells.front();
  for (const PackedCell& c : cells) {
    if (c.subcol == left_first->subcol) continue;
    // Halfway across the gap: a left cell ending at 64 and a right one starting at 74 put the line
    // at 69.
    const double x = (left_first->rect.x1() + c.rect.x) / 2.0;
    lists.lines.push_back({.color = to_color(model::COL_SECTION_LINE),
                           .width = 1.0,
                           .p0 = engine::Vec3{x, top, 0},
                           .p1 = engine::Vec3{x, bottom, 0}});
    left_first = &c;
  }
}

// Reads the flags stored by the packing of this frame and changes no state. Flag lists too short
// for the section draw nothing.
void draw_section_scroll_controls(ChromeDrawLists& lists, const ChromeState& state, int section) {
  if (!valid_section(section) || static_cast<size_t>(section) >= state.section_can_scroll_up.size() ||
      static_cast<size_t>(section) >= state.section_can_scroll_down.size()) {
    return;
  }
  const bool up = state.section_can_scroll_up[section], down = state.section_can_scroll_down[section];
  if (!up && !down) return;
  const Rect sec = model::bottom_section_rect(section);
  const int top = model::section_list_origin(section).y;
  const int track_h = std::max(20, model::section_list_max_y(section) - top - 4);
  const Rect track{sec.x1() - 14, top, 10, track_h};
  panel(lists, track, TRACK_FILL);
  const int thumb_h = std::max(18, static_cast<int>(0.28 * track_h));
  const double scroll = section_scroll_index(state, section);
  // The list's length is not known here, so the thumb approaches the end without reaching it while
  // items remain below: scroll 10 gives 0.2, 40 gives 0.5. With nothing below, it sits at the very
  // end.
  const double t = down ? scroll / (scroll + 40.0) : 1.0;
  const int thumb_y = track.y + static_cast<int>((track_h - thumb_h) * t);
  panel(lists, Rect{track.x + 1, thumb_y, 8, thumb_h}, model::COL_BUTTON_HOT);
  if (up) arrow(lists, model::section_scroll_up_rect(section), true);
  if (down) arrow(lists, model::section_scroll_down_rect(section), false);
}

void set_section_scroll_flags(ChromeState& state, int section, bool can_up, bool can_down, int n) {
  state.clamp_scrolls();
  if (!valid_section(section)) return;
  state.section_can_scroll_up[section] = can_up;
  state.section_can_scroll_down[section] = can_down;
  // With 5 items a scroll of 7 becomes 4; with none, a scroll of 3 becomes 0.
  if (state.section_scroll[section] >= std::max(1, n)) state.section_scroll[section] = std::max(0, n - 1);
}

// The stored scroll is read before the flags are set, because setting them may lower it. A scroll
// list that does not yet cover all sections counts as 0.
RgbPanelCells rgb_panel_cells(ChromeState& state, const model::EditorSettings& settings) {
  RgbPanelCells out;
  out.count = static_cast<int>(settings.rgb_palette.size());
  const double scroll =
      state.section_scroll.size() < static_cast<size_t>(model::NUM_BOTTOM_COLS) ? 0.0
                                                                                 : state.section_scroll[model::SECTION_RGB];
  PackedCells packed = pack_section_cells(model::SECTION_RGB, out.count, RGB_PANEL_SWATCH, RGB_PANEL_SWATCH,
                                          {.scroll = scroll, .gap_x = 10, .gap_y = 10, .min_item_w = RGB_PANEL_SWATCH});
  set_section_scroll_flags(state, model::SECTION_RGB, packed.can_up, packed.can_down, out.count);
  out.cells = std::move(packed.cells);
  return out;
}

void draw_rgb_panel(ChromeDrawLists& lists, ChromeState& state, const model::EditorSettings& settings) {
  const RgbPanelCells rc = rgb_panel_cells(state, settings);
  draw_subcol_dividers(lists, rc.cells, model::section_list_origin(model::SECTION_RGB).y,
                       model::section_list_max_y(model::SECTION_RGB));
  const engine::Color accent = to_color(model::COL_ACCENT);
  for (const PackedCell& c : rc.cells) {
    const Rgb& colour = settings.rgb_palette[static_cast<size_t>(c.index)];
    panel(lists, c.rect, {colour[0], colour[1], colour[2]});
    if (c.index == state.selected_rgb_index || state.multi_rgb.contains(c.index)) {
      // Negative insets grow the outline 2 pixels beyond the swatch, so it frames the colour
      // instead of covering it.
      const Rect o = c.rect.inset(-2, -2, -2, -2);
      lists.rectangles.push_back({.color = accent,
                                  .fill = false,
                                  .width = 2.5,
                                  .corner_0 = engine::Vec3{double(o.x), double(o.y), 0},
                                  .corner_3 = engine::Vec3{double(o.x1()), double(o.y1()), 0},
                                  .border_color = accent});
    }
    add_hit(lists, c.rect, "rgb_swatch", {}, c.index);
  }
}

void reregister_rgb_panel_hits(ChromeDrawLists& lists, ChromeState& state, const model::EditorSettings& settings) {
  // Packing again also refreshes the two scroll flags tested below, so the arrow targets belong to
  // these same cells.
  const RgbPanelCells rc = rgb_panel_cells(state, settings);
  for (const PackedCell& c : rc.cells) add_hit(lists, c.rect, "rgb_swatch", {}, c.index);
  const int s = model::SECTION_RGB;
  if (state.section_can_scroll_up[s]) add_hit(lists, model::section_scroll_up_rect(s), "section_scroll_up", {}, s);
  if (state.section_can_scroll_down[s]) {
    add_hit(lists, model::section_scroll_down_rect(s), "section_scroll_down", {}, s);
  }
  add_hit(lists, model::section_edit_rect(s), "rgb_edit", {}, s);
}

}  // namespace morlo::chrome::detail

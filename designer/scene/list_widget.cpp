// designer/scene/list_widget.cpp — the list panel, its rows, toolbar, title button and scroll bar.
#include "designer/scene/list_widget.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <set>
#include <string>
#include <vector>

#include "designer/model/layer_colors.h"
#include "designer/model/list_presets.h"
#include "designer/model/text_rules.h"
#include "designer/scene/friends_search.h"
#include "designer/scene/list_layout.h"
#include "designer/scene/shape_draw.h"

namespace morlo::scene {
namespace {

using engine::Color;
using engine::Vec3;

// Left inset of the body text within its column. The empty-list hint also gives up this much on
// both sides.
constexpr double TEXT_PAD = 4.0;
constexpr int WRAP_LINES = 2;
// Multiplies each channel of a selected row's colour, so 0.5 becomes 0.3.
constexpr double SELECTED_FACTOR = 0.6;
constexpr double DIVIDER_WIDTH = 1.5;
constexpr double DEFAULT_BORDER_WIDTH = 1.5;
constexpr Rgb STATUS_RGB = {0.15, 0.75, 0.35};
constexpr Rgb SCROLL_TRACK_RGB = {0.1, 0.1, 0.12};
constexpr Rgb SCROLL_THUMB_RGB = {0.45, 0.45, 0.5};
constexpr Rgb PLACEHOLDER_RGB = {0.45, 0.45, 0.48};
constexpr double TOOLBAR_PAD = 8.0;
constexpr double TOOLBAR_GAP = 8.0;
constexpr std::string_view NO_ITEM = "\u2014";
constexpr Rgb EMPTY_TEXT_RGB = {0.82, 0.83, 0.86};

// Shared by the setter and getter at the end of the namespace. draw_list does not read it: the
// phase reaches a draw only through ListDrawOptions::caret_on.
bool caret_flag = true;

Color rgb(const Rgb& c) { return engine::color_from_rgb(c); }

Rgb darkened(const Rgb& c) {
  return clamp_rgb({c[0] * SELECTED_FACTOR, c[1] * SELECTED_FACTOR, c[2] * SELECTED_FACTOR});
}

// Only upper-case hex passes. A code such as "5777-d220" is therefore not taken for an account
// code and goes on to be normalised.
bool hex_group(std::string_view s) {
  return s.size() == 4 && std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

// An account's friend code ("5777-D220") is the code a user reads on their Profile: the list shows
// it as it is. Only other codes (the designer's sample rows) are brought to the ten-digit form.
bool account_friend_code(std::string_view code) {
  // The length test comes first, so that index 4 and both four-character groups exist before they
  // are read.
  return code.size() == 9 && code[4] == '-' && hex_group(code.substr(0, 4)) && hex_group(code.substr(5));
}

bool ten_digits(std::string_view code) {
  return code.size() == 10 && std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Rewrites column 1 of the object's own rows, not a copy. Codes already in one of the two accepted
// forms are left alone, so repeated draws do not keep changing them.
void ensure_shown_friend_codes(EditorObject& o) {
  if (!list_type_takes_friend_codes(o.list_type)) return;
  for (std::size_t i = 0; i < o.list_items.size(); ++i) {
    auto& row = o.list_items[i];
    // A short row is widened with empty cells so that row[1] exists; longer rows keep their extra
    // cells.
    if (row.size() < 2) row.resize(2);
    if (!ten_digits(row[1]) && !account_friend_code(row[1]))
      row[1] = model::normalize_friend_code(row[1], static_cast<long long>(i + 1));
  }
}

// The result is a view into the object's extras, so it is good only while that entry stays
// unchanged. A missing or non-string entry gives an empty view, which draw_list takes as "no
// hint".
std::string_view empty_text(const EditorObject& o) {
  const auto found = o.extras.find(FRIENDS_EMPTY_EXTRA);
  if (found == o.extras.end() || !found->second.is_string()) return {};
  return found->second.get_ref<const std::string&>();
}

// Upper-cases ASCII letters only. draw_list looks a row's code up among the picked codes in this
// form, so case and outer blanks do not matter.
std::string upper_trimmed(std::string_view code) {
  std::string out(model::trim(code));
  for (char& ch : out) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return out;
}

// Working storage of one draw, kept between frames so that a steady list allocates little.
struct ListScratch {
  ListMetrics m;
  std::vector<std::vector<std::vector<std::string>>> fitted;  // item, column, lines
  // Height of each item in row units, with the same index as `fitted`.
  std::vector<int> units;
  // The y of each line between rows, collected while the rows are filled and drawn once all fills
  // are done.
  std::vector<double> separators;
  std::vector<std::string> closed_item;
};

// One instance per thread, reused by each draw on it. References into it hold the current draw's
// data only until the next draw_list on the same thread.
ListScratch& scratch() {
  thread_local ListScratch s;
  return s;
}

// Takes the centre and full lengths, so callers turn edges into midpoints first.
void filled(engine::DrawApi& r, double cx, double cy, double w, double h, const Rgb& color, double radius = 0) {
  r.draw_rectangle({.color = rgb(color),
                    .fill = true,
                    .center = Vec3{cx, cy, 0},
                    .lengths = engine::RectLengths{w, h},
                    .rotation_z = 0,
                    .corner_radius = radius});
}

void divider(engine::DrawApi& r, double x0, double y0, double x1, double y1, const Rgb& color) {
  const double len = std::hypot(x1 - x0, y1 - y0);
  // Lines shorter than one unit are dropped, which also covers two equal end points.
  if (len < 1) return;
  r.draw_line({.color = rgb(color), .width = DIVIDER_WIDTH, .p0 = Vec3{x0, y0, 0}, .p1 = Vec3{x1, y1, 0}});
}

void text(engine::DrawApi& r, std::string_view label, const std::string& font, double size, double x, double y,
          const Rgb& color, bool bold, const char* anchor) {
  if (label.empty()) return;
  r.draw_textbox(label, {.font_type = font,
                         .font_size = size,
                         .position = Vec3{x, y, 0},
                         .rotation_z = 0,
                         .color = rgb(color),
                         .bold = bold,
                         .border = false,
                         .y_down = true,
                         .anchor = std::string(anchor)});
}

enum class LabelStyle { Button, Placeholder };

// A toolbar box: a bordered rounded rectangle with its label centred inside, padded 5 on every side.
void pad5_textbox(engine::DrawApi& r, std::string_view label, const XRange& range, double mid_y, double h,
                  const std::string& font, double btn_fs, LabelStyle style) {
  // The drawn width is at least 1, but the centre comes from the unwidened range, so a very narrow
  // box still sits in the middle of its slot: 10 to 10.4 gives width 1 centred at 10.2.
  const double w = std::max(1.0, range.width());
  h = std::max(1.0, h);
  const double cx = range.x0 + range.width() / 2;
  r.draw_rectangle({.color = rgb(TOOLBAR_BTN_FILL),
                    .fill = true,
                    .width = 1.5,
                    .center = Vec3{cx, mid_y, 0},
                    .lengths = engine::RectLengths{w, h},
                    .rotation_z = 0,
                    .border_color = rgb(TOOLBAR_BTN_BORDER),
                    .corner_radius = 4});
  // The box is already painted here, so an empty label leaves an empty box. The focused query
  // field relies on this.
  if (label.empty()) return;
  const bool placeholder = style == LabelStyle::Placeholder;
  r.draw_textbox(label, {.font_type = placeholder ? std::string("arial") : font,
                         .font_size = placeholder ? std::max(10.0, btn_fs - 1) : btn_fs,
                         .position = Vec3{cx, mid_y, 0},
                         .rotation_z = 0,
                         .color = rgb(placeholder ? PLACEHOLDER_RGB : TOOLBAR_BTN_TEXT),
                         .bold = !placeholder,
                         .border = false,
                         .padding = TOOLBAR_TEXTBOX_PAD,
                         .pad_top = TOOLBAR_TEXTBOX_PAD,
                         .pad_bottom = TOOLBAR_TEXTBOX_PAD,
                         .pad_left = TOOLBAR_TEXTBOX_PAD,
                         .pad_right = TOOLBAR_TEXTBOX_PAD,
                         .box_width = w,
                         .box_height = h,
                         .y_down = true,
                         .anchor = std::string("center")});
}

// Any mode other than "add" and "delete" gets the general filter prompt.
std::string_view placeholder_of(std::string_view mode) {
  if (mode == "add") return "Type a name or friend code\u2026";
  if (mode == "delete") return "Filter friends to delete\u2026";
  return "Filter friends\u2026";
}

void draw_toolbar(engine::DrawApi& r, const EditorObject& o, const ListMetrics& m, double x0, double y0,
                  const std::string& mode, double now, std::optional<bool> caret_on) {
  const double top = y0 + m.title_h;
  const double mid_y = top + m.toolbar_h / 2;
  filled(r, x0 + m.w / 2, mid_y, m.w, m.toolbar_h, get_list_color(o, "list_bg_header"));

  // One less than the list's font size but at least 11: 14 gives 13, and 9 gives 11.
  const double btn_fs = std::max(11.0, m.fs - 1);
  const double max_btn_h = std::max(8.0, m.toolbar_h - 4);
  // A box takes the height its label asks for, capped by max_btn_h so that it stays inside the
  // toolbar band.
  auto box_h = [&](std::string_view label) { return std::min(textbox_chrome_size(label, m.fs, m.font).h, max_btn_h); };
  const ToolbarLayoutOptions layout{.font = m.font, .pad = TOOLBAR_PAD, .gap = TOOLBAR_GAP};

  if (mode == "base") {
    const auto xs = base_toolbar_btn_xs(x0, m.w, m.fs, layout);
    const std::array<std::string_view, 3> labels = {"Add +", "Search", "Delete"};
    for (std::size_t i = 0; i < 3; ++i) {
      pad5_textbox(r, labels[i], xs[i], mid_y, box_h(labels[i]), m.font, btn_fs, LabelStyle::Button);
    }
    // Base mode has neither a query field nor a caret, so everything below belongs to the other
    // modes.
    return;
  }

  XRange back;
  XRange field;
  // Stays empty outside "add" mode, which is what keeps the Add button from being drawn there.
  std::optional<XRange> add;
  if (mode == "add") {
    const auto xs = add_mode_toolbar_xs(x0, m.w, m.fs, layout);
    back = xs[0];
    field = xs[1];
    add = xs[2];
  } else {
    // Back sits at the left pad and the field takes the rest. With x0 = 0, a width of 300 and a
    // 50-wide Back, Back spans 8 to 58 and the field 66 to 292.
    back = {x0 + TOOLBAR_PAD, x0 + TOOLBAR_PAD + back_btn_width(m.fs, m.font)};
    field = {back.x1 + TOOLBAR_GAP, x0 + m.w - TOOLBAR_PAD};
  }
  const double back_h = box_h("Back");
  pad5_textbox(r, "Back", {back.x0, back.x0 + std::max(1.0, back.width())}, mid_y, back_h, m.font, btn_fs,
               LabelStyle::Button);

  const double field_w = std::max(8.0, field.width());
  // At least as tall as Back and as the text plus 10, but never above the band's cap. For a Back
  // of 22, text of 13 and a cap of 26 the field is 23 high.
  const double field_h = std::min(std::max(back_h, btn_fs + 10), max_btn_h);
  const XRange field_box = {field.x0, field.x0 + field_w};
  const std::string& query = o.list_friends_query;
  const bool focused = o.list_friends_query_focus;
  if (!query.empty()) {
    pad5_textbox(r, query, field_box, mid_y, field_h, m.font, btn_fs, LabelStyle::Button);
  } else {
    // A focused empty field shows no prompt, so the caret stands alone in its middle.
    pad5_textbox(r, focused ? std::string_view() : placeholder_of(mode), field_box, mid_y, field_h, m.font, btn_fs,
                 LabelStyle::Placeholder);
  }
  if (add && add->width() > 1) pad5_textbox(r, "Add", *add, mid_y, box_h("Add"), m.font, btn_fs, LabelStyle::Button);

  // The caller's phase wins if given. Otherwise the caret is on for half a second and off for the
  // next: 3.2 s gives floor 6, even, shown; 3.6 s gives 7, odd, hidden.
  if (focused && caret_on.value_or(static_cast<long long>(std::floor(now * 2)) % 2 == 0)) {
    const double centre = field_box.x0 + field_w / 2;
    // The query is centred in its box, so its right end is the centre plus half its width. A query
    // 40 wide centred at 100 puts the caret at 121.5. It is measured in bold at btn_fs because
    // pad5_textbox draws it that way.
    const double caret_x = query.empty() ? centre : centre + measure_text_width(query, m.font, btn_fs, true) / 2 + 1.5;
    const double caret_h = std::max(10.0, std::min(field_h - 10, 1.1 * btn_fs));
    filled(r, caret_x, mid_y, 2.5, caret_h, {0, 0, 0});
  }
}

// Draws the layered square and then the layered triangle on top of it. The buffers are
// thread-local so that their storage is reused from frame to frame.
void draw_title_button(engine::DrawApi& r, EditorObject& o, const TitleButtonGeom& g) {
  thread_local EditorObject square_frame;
  thread_local std::vector<model::ShellScale> rect_shells;
  thread_local std::vector<double> tri_shells;

  const model::ColorList& square_colors = ensure_list_btn_rect_layers(o);
  // The shell helper reads its size from an object, so the button's size goes in through this
  // scratch one and the list's own rect_w and rect_h stay untouched.
  square_frame.rect_w = g.size;
  square_frame.rect_h = g.size;
  model::rect_shell_scales_from_gaps(square_frame, o.list_btn_layer_gaps, rect_shells);
  // Zero and non-finite widths become 1, and any other width is raised to at least 1, so 0.5 gives
  // 1 and 3 stays 3.
  const double square_stroke = std::isfinite(o.list_btn_width) && o.list_btn_width != 0 ? std::max(1.0, o.list_btn_width) : 1.0;
  draw_layered_rectangle(r, {.cx = g.cx,
                             .cy = g.cy,
                             .w = g.size,
                             .h = g.size,
                             .rotation_z = 0,
                             .fill = o.list_btn_fill,
                             .stroke = square_stroke,
                             .corner_radius = g.corner_radius,
                             .transparency = 1.0,
                             .colors = square_colors,
                             .shells = rect_shells});

  const model::ColorList& tri_colors = ensure_list_btn_tri_layers(o);
  // The same three corners feed both the shell scales and the drawing, so the inner layers match
  // the outline.
  const auto pts = list_title_btn_triangle_pts(g);
  const std::array<model::Point2, 3> corners = {{{pts[0][0], pts[0][1]}, {pts[1][0], pts[1][1]}, {pts[2][0], pts[2][1]}}};
  model::tri_shell_scales_from_gaps(corners, o.list_btn_tri_layer_gaps, tri_shells);
  const double tri_stroke =
      std::isfinite(o.list_btn_tri_width) && o.list_btn_tri_width != 0 ? std::max(1.0, o.list_btn_tri_width) : 1.0;
  const double tri_round = std::isfinite(o.list_btn_tri_round) ? std::max(0.0, o.list_btn_tri_round) : 0.0;
  draw_layered_triangle(r, {.points = {Vec3{pts[0][0], pts[0][1], 0}, Vec3{pts[1][0], pts[1][1], 0},
                                       Vec3{pts[2][0], pts[2][1], 0}},
                            .fill = o.list_btn_tri_fill,
                            .stroke = tri_stroke,
                            .corner_radius = tri_round,
                            .transparency = 1.0,
                            .colors = tri_colors,
                            .shells = tri_shells});
}

// A monotonic clock keeps the blink regular when the wall clock is changed. The starting point is
// arbitrary; only the phase matters.
double steady_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// Runs in a fixed order: bring the object into shape, measure, fit all cells, clamp the scroll,
// then paint from back to front. Fills come first, then dividers and border, then text, and the
// scroll bar last. Later steps paint over earlier ones, so moving one changes what covers what.
void draw_list(engine::DrawApi& r, EditorObject& o, const ListDrawOptions& options) {
  // A non-finite opacity does not count as invisible, so such a list is drawn. The return comes
  // before any preparation, so an invisible list is not normalised either.
  if (std::isfinite(o.transparency) && o.transparency <= LIST_MIN_OPACITY) return;

  // ---- preparation ----
  ensure_list_colors(o);
  // Must run before the cells are fitted and before rows are compared with the picked codes, since
  // both read the cells it rewrites.
  ensure_shown_friend_codes(o);
  ListScratch& s = scratch();
  ListMetrics& m = s.m;
  list_metrics(o, m);

  const double x = std::isfinite(o.x) ? o.x : 0.0;
  const double y = std::isfinite(o.y) ? o.y : 0.0;
  // The object's x and y are the panel's centre; the layout below works from the top left corner.
  const double x0 = x - m.w / 2;
  const double y0 = y - m.h / 2;
  const double body_top = y0 + m.bands_h();
  const double body_h = std::max(0.0, m.h - m.bands_h());
  // A radius above half the shorter side is cut to it: a 200 by 100 panel allows at most 50.
  // Negative and non-finite values give square corners.
  const double radius =
      std::clamp(std::isfinite(o.corner_radius) ? o.corner_radius : 0.0, 0.0, std::min(m.w, m.h) / 2);

  // Other lists get "base" whatever their stored mode says, so the "add" highlighting of rows
  // cannot reach them.
  const std::string mode = m.is_friends_search ? normalize_mode(o.list_friends_mode) : std::string("base");
  const std::set<std::string> picked = m.is_friends_search ? picked_friend_codes(o) : std::set<std::string>{};

  const bool closed_dropdown = m.is_dropdown && !m.dropdown_open;
  // Points at the object's own rows, or at the single row of a closed dropdown, so the items are
  // not copied for a draw.
  const model::TextRows* rows = &o.list_items;
  thread_local model::TextRows closed_rows(1);
  int selected = o.list_selected_row;
  int scroll = std::max(0, o.list_scroll);
  // A closed dropdown shows one row: the selected item, else the first, else a dash. The selection
  // and scroll are reset in the locals only; the object keeps its own for when the dropdown opens.
  if (closed_dropdown) {
    const int n = static_cast<int>(o.list_items.size());
    if (selected >= 0 && selected < n) {
      closed_rows[0] = o.list_items[static_cast<std::size_t>(selected)];
    } else if (n > 0) {
      closed_rows[0] = o.list_items[0];
    } else {
      closed_rows[0] = {std::string(NO_ITEM)};
    }
    rows = &closed_rows;
    selected = 0;
    scroll = 0;
  }
  const int n_items = static_cast<int>(rows->size());
  const std::size_t n_cols = m.columns.size();

  // Every item is fitted, not only the visible ones: the scroll limit and the thumb need each
  // item's height in row units.
  s.fitted.resize(static_cast<std::size_t>(n_items));
  s.units.assign(static_cast<std::size_t>(n_items), 1);
  int total_units = 0;
  for (int i = 0; i < n_items; ++i) {
    const auto& row = (*rows)[static_cast<std::size_t>(i)];
    auto& cells = s.fitted[static_cast<std::size_t>(i)];
    cells.resize(n_cols);
    int units = 1;
    for (std::size_t c = 0; c < n_cols; ++c) {
      // A row may have fewer cells than the list has columns; the missing ones are fitted as empty
      // text.
      const std::string_view cell = c < row.size() ? std::string_view(row[c]) : std::string_view();
      fit_cell_text(cell, std::max(8.0, m.col_ws[c] - 8), m.font, m.fs, m.wrap, WRAP_LINES, cells[c]);
      // Only wrapping lists have items taller than one unit, and the cell with the most lines
      // decides: cells of one and two lines make a two-unit item.
      if (m.wrap) units = std::max(units, static_cast<int>(cells[c].size()));
    }
    s.units[static_cast<std::size_t>(i)] = units;
    total_units += units;
  }

  // The last useful scroll position, found by adding heights from the end until a page is full.
  // Units {1, 2, 1, 2} with 3 rows give 2 at the last item and 3 at index 2, so the limit is 2. If
  // the items do not fill a page it stays 0.
  int limit = 0;
  {
    int sum = 0;
    for (int i = n_items - 1; i >= 0; --i) {
      sum += s.units[static_cast<std::size_t>(i)];
      if (sum >= m.n_rows) {
        limit = i;
        break;
      }
    }
  }
  if (scroll > limit) {
    scroll = limit;
    // Stored back so that a list that lost rows does not keep a position beyond its last page.
    if (!closed_dropdown) o.list_scroll = limit;
  }

  // ---- drawing ----
  filled(r, x, y, m.w, m.h, get_list_color(o, "list_bg_row_a"), radius);

  // A band of half a unit or less counts as absent. The same three flags later decide the band's
  // text and dividers, so the parts agree.
  const bool title_drawn = m.show_title && m.title_h > 0.5;
  const bool toolbar_drawn = m.is_friends_search && m.toolbar_h > 0.5;
  const bool header_drawn = m.show_header && m.header_h > 0.5;
  if (title_drawn) filled(r, x, y0 + m.title_h / 2, m.w, m.title_h, get_list_color(o, "list_bg_title"));
  if (toolbar_drawn) draw_toolbar(r, o, m, x0, y0, mode, options.now_seconds.value_or(steady_seconds()),
                                 options.caret_on);
  if (header_drawn) {
    filled(r, x, y0 + m.title_h + m.toolbar_h + m.header_h / 2, m.w, m.header_h, get_list_color(o, "list_bg_header"));
  }

  const Rgb row_a = get_list_color(o, "list_bg_row_a");
  const Rgb row_b = get_list_color(o, "list_bg_row_b");
  s.separators.clear();
  // What the text pass needs to know of a filled row. Text is drawn only after dividers and
  // border, so each visible item is noted here first.
  struct PaintedRow {
    int item;
    int units;
    double top;
  };
  thread_local std::vector<PaintedRow> painted;
  painted.clear();
  int used = 0;
  int index = scroll;
  int painted_count = 0;
  // Rows and dividers end at one right edge; the scroll gutter beside them is one band of its own.
  const double rows_x1 = x0 + m.w - std::max(6.0, m.scroll_gutter);
  const double rows_w = rows_x1 - x0;
  // A closed dropdown always has one row, so it never shows the hint.
  const std::string_view empty_line = n_items == 0 ? empty_text(o) : std::string_view();
  // Marking the page as full skips the row loop, which leaves no stripes, separators or painted
  // items under the hint.
  if (!empty_line.empty()) used = m.n_rows;
  // Runs until the page is full, not until the items end: below the last item, blank one-unit rows
  // continue the stripes.
  while (used < m.n_rows) {
    const bool has_item = index < n_items;
    // An item that does not fit is cut to the units left, so a two-unit item with one unit
    // remaining shows only its first line.
    const int units = has_item ? std::min(s.units[static_cast<std::size_t>(index)], m.n_rows - used) : 1;
    const double top = body_top + used * m.unit_h;
    const double height = units * m.unit_h;
    bool is_selected = false;
    if (has_item) {
      if (!closed_dropdown && index == selected) is_selected = true;
      // In "add" mode picked friends are marked as well as the selected row, by their code and not
      // by their position.
      if (mode == "add" && !picked.empty()) {
        const auto& row = (*rows)[static_cast<std::size_t>(index)];
        if (row.size() >= 2 && picked.count(upper_trimmed(row[1])) != 0) is_selected = true;
      }
      painted.push_back({index, units, top});
    }
    // Stripes follow the count of painted rows, not the item index, so the top row has colour A at
    // any scroll position.
    const Rgb zebra = painted_count % 2 == 0 ? row_a : row_b;
    filled(r, x0 + rows_w / 2, top + height / 2, rows_w, height, !is_selected ? zebra : m.is_friends_search ? FRIEND_PICKED_RGB : darkened(zebra));
    used += units;
    // No separator is stored below the last row, where the page ends.
    if (used < m.n_rows) s.separators.push_back(body_top + used * m.unit_h);
    ++painted_count;
    if (has_item) ++index;
  }
  const int next_unpainted = index;
  if (body_h > 0.5) {
    filled(r, (rows_x1 + x0 + m.w) / 2, body_top + body_h / 2, x0 + m.w - rows_x1, body_h,
           get_list_color(o, "list_bg_header"));
  }
  if (!empty_line.empty() && body_h > 0.5) {
    filled(r, x0 + rows_w / 2, body_top + body_h / 2, rows_w, body_h, row_b);
    // One line per "\n", each fitted to the rows' width, so the hint never crosses the list's edge.
    std::string_view rest = empty_line;
    // The first hint line is centred one unit below the top of the body, and each further line one
    // unit lower. A blank line still moves the next one down.
    double line_y = body_top + m.unit_h;
    while (!rest.empty()) {
      const std::size_t cut = rest.find('\n');
      const std::string_view line = rest.substr(0, cut);
      text(r, ellipsize_text(line, rows_w - 2 * m.pad - 2 * TEXT_PAD, m.font, m.fs), m.font, m.fs, x0 + rows_w / 2,
           line_y, EMPTY_TEXT_RGB, false, "center");
      line_y += m.unit_h;
      rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    }
  }

  const Rgb lines = get_list_color(o, "list_divider_color");
  const double line_x0 = x0 + 1;
  const double line_x1 = rows_x1;
  const bool body_follows = body_h > 0.5;
  // A band gets a line under it only if another band or the body follows.
  if (title_drawn && (toolbar_drawn || header_drawn || body_follows)) {
    divider(r, line_x0, y0 + m.title_h, line_x1, y0 + m.title_h, lines);
  }
  if (toolbar_drawn && (header_drawn || body_follows)) {
    const double yy = y0 + m.title_h + m.toolbar_h;
    divider(r, line_x0, yy, line_x1, yy, lines);
  }
  if (header_drawn && body_follows) divider(r, line_x0, body_top, line_x1, body_top, lines);
  for (double yy : s.separators) divider(r, line_x0, yy, line_x1, yy, lines);

  if (n_cols >= 2) {
    double left = x0 + m.pad;
    for (std::size_t c = 0; c + 1 < n_cols; ++c) {
      // The divider stands in the middle of the gap between two columns: a column starting at 10,
      // 80 wide, with a gap of 6, puts it at 93.
      const double xx = left + m.col_ws[c] + m.col_gap / 2;
      // With the hint shown, column lines end at the top of the body so that they do not cross its
      // text.
      divider(r, xx, y0 + m.title_h + m.toolbar_h, xx, empty_line.empty() ? y0 + m.h - 1 : body_top, lines);
      left += m.col_ws[c] + m.col_gap;
    }
  }

  const double border_w = std::isfinite(o.list_border_width) ? o.list_border_width : DEFAULT_BORDER_WIDTH;
  // A width of 0.05 or less turns the border off; a non-finite one has already become the default.
  if (border_w > 0.05) {
    const Color border = rgb(get_list_color(o, "list_border_color"));
    r.draw_rectangle({.color = border,
                      .fill = false,
                      .width = border_w,
                      .center = Vec3{x, y, 0},
                      .lengths = engine::RectLengths{m.w, m.h},
                      .rotation_z = 0,
                      .border_color = border,
                      .corner_radius = radius});
  }

  if (m.is_friends_search) {
    const auto status = o.extras.find(FRIENDS_STATUS_EXTRA);
    if (status != o.extras.end() && status->second.is_string()) {
      const std::string& line = status->second.get_ref<const std::string&>();
      // Trimming only tests for a blank status; the line is drawn as stored, 16 above the panel's
      // top edge.
      if (!model::trim(line).empty()) {
        text(r, line, m.font, std::max(12.0, m.fs - 2), x, y0 - 16, STATUS_RGB, true, "center");
      }
    }
  }

  if (title_drawn) {
    const double title_y = y0 + m.title_h / 2;
    const Rgb fg = get_list_color(o, "list_fg_title");
    if (m.is_friends_search) {
      text(r, m.title, m.font, m.title_fs, x, title_y, fg, true, "center");
    } else if (const auto button = list_title_btn_geom(o)) {
      // Centred between the panel's left edge and the button, not over the full width, to keep
      // clear of the button.
      text(r, m.title, m.font, m.title_fs, (x0 + button->x0) / 2, title_y, fg, true, "center");
      draw_title_button(r, o, *button);
    } else {
      text(r, m.title, m.font, m.title_fs, x, title_y, fg, true, "center");
    }
  }

  if (header_drawn) {
    const double header_y = y0 + m.title_h + m.toolbar_h + m.header_h / 2;
    const Rgb fg = get_list_color(o, "list_fg_header");
    // Steps through the columns exactly as the divider and cell loops do. A change to padding or
    // gaps has to be made in all three or they drift apart.
    double left = x0 + m.pad;
    for (std::size_t c = 0; c < n_cols; ++c) {
      text(r, m.columns[c], m.font, m.fs, left + m.col_ws[c] / 2, header_y, fg, true, "center");
      left += m.col_ws[c] + m.col_gap;
    }
  }

  const Rgb fg_row = get_list_color(o, "list_fg_row");
  for (const PaintedRow& row : painted) {
    const double row_cy = row.top + row.units * m.unit_h / 2;
    double left = x0 + m.pad;
    for (std::size_t c = 0; c < n_cols; ++c) {
      const auto& fitted_lines = s.fitted[static_cast<std::size_t>(row.item)][c];
      const int k = std::min(row.units, static_cast<int>(fitted_lines.size()));
      for (int i = 0; i < k; ++i) {
        // Spreads the k lines evenly around the row's centre. With a unit of 20, two lines sit at
        // -10 and +10, and a single line at 0.
        const double line_cy = row_cy + (i - (k - 1) / 2.0) * m.unit_h;
        text(r, fitted_lines[static_cast<std::size_t>(i)], m.font, m.fs, left + TEXT_PAD, line_cy - 0.55 * m.fs, fg_row,
             false, "top_left");
      }
      left += m.col_ws[c] + m.col_gap;
    }
  }

  // The scroll bar belongs to its list's pass, so a dialog drawn in front of the list also covers it.
  if ((scroll > 0 || next_unpainted < n_items) && body_h > 8) {
    const double track_x = x0 + m.w - 6;
    r.draw_rectangle({.color = rgb(SCROLL_TRACK_RGB),
                              .fill = true,
                              .center = Vec3{track_x, body_top + body_h / 2, 0},
                              .lengths = engine::RectLengths{6, body_h - 4},
                              .rotation_z = 0});
    // The thumb takes the visible share of all units, but at least 16: a body of 200 showing 10 of
    // 40 units gives 50.
    const double thumb_h =
        std::max(16.0, body_h * std::min(1.0, m.n_rows / static_cast<double>(std::max(1, total_units))));
    // Position from 0 at the top to 1 at the limit; a zero limit must not be divided by. With a
    // body of 200 and a thumb of 50 the travel is 142, which leaves 4 free at either end.
    const double t = limit > 0 ? static_cast<double>(scroll) / limit : 0.0;
    r.draw_rectangle({.color = rgb(SCROLL_THUMB_RGB),
                              .fill = true,
                              .center = Vec3{track_x, body_top + 4 + thumb_h / 2 + t * (body_h - 8 - thumb_h), 0},
                              .lengths = engine::RectLengths{6, thumb_h},
                              .rotation_z = 0,
                              .corner_radius = 2});
  }
}

bool friends_search_query_focused(model::EditorModel* model) {
  if (model == nullptr) return false;
  // Any standard exception while the model is being read counts as "no query has focus".
  try {
    if (model->at_forest_root()) return false;
    for (const EditorObject* o : model->visible_objects()) {
      if (o != nullptr && o->kind == model::KIND_LIST && model::is_friends_search_list(*o) &&
          o->list_friends_query_focus) {
        return true;
      }
    }
  } catch (const std::exception&) {
    return false;
  }
  return false;
}

void set_friends_search_caret_on(bool visible) { caret_flag = visible; }
bool friends_search_caret_on() { return caret_flag; }

}  // namespace morlo::scene

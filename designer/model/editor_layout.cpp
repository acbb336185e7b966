// designer/model/editor_layout.cpp — the live window size behind the designer's layout rectangles.
#include "designer/model/editor_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/numbers.h"

namespace morlo::model {

namespace {

// Turns the live window size into the rectangles of the designer window. The setters clamp what
// they store in one shared LiveLayout, so the geometry functions can rely on a minimum size. The
// scene keeps its fixed size, and the right panel and bottom strip take what the window has beyond
// it. Section geometry is a chain: column widths give the section rectangle, that gives the footer
// line, and buttons, lists and scroll controls are placed from those two.
struct LiveLayout {
  int window_w = DEFAULT_WINDOW_W;
  int window_h = DEFAULT_WINDOW_H;
  int states_col_extra = 0;
};

LiveLayout& live() {
  static LiveLayout values;
  return values;
}

// Truncates toward zero like the integer conversion; values that are no number or too large for an
// int give `fallback` or the nearest int, so a bad size never becomes undefined arithmetic.
int truncate_to_int(double v, int fallback) {
  // NaN must go first: it fails both range tests below and would reach the cast.
  if (std::isnan(v)) return fallback;
  double t = std::trunc(v);
  if (t >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (t <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(t);
}

// At 3840 x 2160 a 560 x 520 modal lands at (1640, 820). An odd leftover pixel goes to the right
// or bottom.
Rect centred(int w, int h) {
  return Rect{static_cast<int>(floor_div(window_w() - w, 2)), static_cast<int>(floor_div(window_h() - h, 2)), w, h};
}

int clamp_section(int index) { return std::clamp(index, 0, NUM_BOTTOM_COLS - 1); }

Rect footer_button(int index, int x) {
  return Rect{x, section_footer_button_y(index), SECTION_BTN_W, SECTION_BTN_H};
}

}  // namespace

int window_w() { return live().window_w; }
int window_h() { return live().window_h; }
int right_w() { return window_w() - SCENE_W; }
int bottom_h() { return window_h() - SCENE_H; }
int bottom_col_w() { return static_cast<int>(floor_div(window_w(), NUM_BOTTOM_COLS)); }
int create_title_x() { return CREATE_TITLE_X; }

// A size that is NaN or too small becomes the minimum, 1900 x 1620, which leaves the right panel
// at least 400 wide and the bottom strip at least 120 high.
void set_layout_window_size(double w, double h) {
  live().window_w = std::max(MIN_WINDOW_W, truncate_to_int(w, MIN_WINDOW_W));
  live().window_h = std::max(MIN_WINDOW_H, truncate_to_int(h, MIN_WINDOW_H));
}

// Truncation comes before the clamp: 30.9 becomes 24, while -0.5 and NaN become 0.
void set_states_col_extra(double extra) {
  live().states_col_extra = std::clamp(truncate_to_int(extra, 0), 0, STATES_COL_EXTRA_MAX);
}

int get_states_col_extra() { return live().states_col_extra; }

std::array<int, NUM_BOTTOM_COLS> bottom_col_widths() {
  std::array<int, NUM_BOTTOM_COLS> widths{};
  const int total = window_w();
  widths[0] = bottom_col_w() + get_states_col_extra();
  const int rest = std::max(0, total - widths[0]);
  // At width 3840 with an extra of 24, States gets 664 and 3176 remain, so each other section gets
  // 635. That uses 3839, and the last section takes the missing pixel for 636.
  const int each = static_cast<int>(floor_div(rest, NUM_BOTTOM_COLS - 1));
  int used = widths[0];
  for (int i = 1; i < NUM_BOTTOM_COLS; ++i) {
    widths[i] = each;
    used += each;
  }
  widths[NUM_BOTTOM_COLS - 1] += total - used;
  return widths;
}

Rect scene_rect() { return Rect{SCENE_X, SCENE_Y, SCENE_W, SCENE_H}; }
Rect right_panel_rect() { return Rect{RIGHT_X, 0, right_w(), SCENE_H}; }
Rect bottom_strip_rect() { return Rect{0, BOTTOM_Y, window_w(), bottom_h()}; }
Rect create_object_header_rect() { return Rect{RIGHT_X, 0, right_w(), CREATE_HEADER_H}; }

// The four top-bar buttons sit 100 pixels apart, measured from the right edge, with gaps of 12. At
// the minimum width the first starts exactly at RIGHT_X.
Rect edit_mode_button_rect() { return Rect{window_w() - 400, 8, 88, 32}; }
Rect settings_button_rect() { return Rect{window_w() - 300, 8, 88, 32}; }
Rect games_button_rect() { return Rect{window_w() - 200, 8, 88, 32}; }
Rect export_game_button_rect() { return Rect{window_w() - 100, 8, 88, 32}; }

Rect button_2d_rect() {
  return Rect{create_title_x() + 170, (CREATE_HEADER_H - CREATE_BTN_SIZE) / 2, CREATE_BTN_SIZE, CREATE_BTN_SIZE};
}

Rect button_3d_rect() {
  Rect b = button_2d_rect();
  return Rect{b.x1() + CREATE_BTN_GAP, b.y, b.w, b.h};
}

Rect rgb_picker_rect() {
  const int side = std::min({1200, window_w() - 40, window_h() - 40});
  return centred(side, side);
}

// Tall enough that the five padding rows end above the OK and Cancel row.
Rect padding_picker_rect() { return centred(420, 340); }
Rect settings_modal_rect() { return centred(560, 520); }
Rect games_modal_rect() { return centred(520, 480); }
Rect triangle_geom_modal_rect() { return centred(720, 560); }
Rect rectangle_geom_modal_rect() { return centred(640, 480); }

Rect extra_geom_modal_rect(int n_fields) {
  // Three fields give a height of 364 and five give the cap of 420. Eight need 46 * 8 + 98 = 466,
  // so there the row minimum wins over the cap.
  const int n = std::clamp(n_fields == 0 ? 1 : n_fields, 1, 8);
  // Capped at 420, but never so short that the last row runs into the OK and Cancel row.
  return centred(480, std::max(std::min(420, 220 + 48 * n), 46 * n + 98));
}

Rect triangle_rgb_modal_rect(int n_layers) {
  const int n = std::max(1, n_layers == 0 ? 1 : n_layers);
  // Computed wide so that a huge layer count cannot overflow before the window cap applies.
  const long long wanted = 160LL + 48LL * n + 80LL;
  // Two layers want 336, and one wants 288 and is raised to 320. The upper limit leaves 40 pixels
  // of window height.
  const long long capped = std::min<long long>(wanted, window_h() - 40);
  return centred(720, static_cast<int>(std::max<long long>(320, capped)));
}

// The left edge is the sum of the widths before it, so neighbouring sections meet without a gap
// even when States is widened.
Rect bottom_section_rect(int index) {
  const int i = clamp_section(index);
  const auto widths = bottom_col_widths();
  int x = 0;
  for (int k = 0; k < i; ++k) x += widths[k];
  return Rect{x, BOTTOM_Y, widths[i], bottom_h()};
}

Rect rgb_panel_rect() { return bottom_section_rect(SECTION_RGB); }

CreateRowOrigin create_tool_row_origin(int row_index) {
  const int row = std::max(0, row_index);
  int y = CREATE_HEADER_H + CREATE_GRID_LABEL_H + CREATE_TOOL_PAD_Y;
  // Row 0 starts at 52 + 34 + 8 = 94 and row 1 at 94 + 48 = 142. Labelled rows above would push a
  // row down further.
  y += row * (CREATE_TOOL_ROW_H + CREATE_TOOL_GAP);
  for (int labelled : CREATE_LABELED_PARAM_ROWS) {
    if (labelled < row) y += CREATE_FIELD_LABEL_H;
  }
  return CreateRowOrigin{RIGHT_X + CREATE_TOOL_PAD_X, y, RIGHT_X + right_w() - CREATE_TOOL_PAD_X};
}

int create_grid_label_y() { return CREATE_HEADER_H + 2; }

Rect create_textbox_row_rect() {
  const CreateRowOrigin o = create_tool_row_origin(1);
  return Rect{o.x0, o.y, o.max_x - o.x0, CREATE_TOOL_ROW_H};
}

Rect create_textbox_button_rect() { return create_textbox_row_rect(); }

int section_footer_line_y(int index) { return bottom_section_rect(index).y1() - SECTION_FOOTER_H; }

// Centres the button in the 64-pixel footer, which leaves 6 pixels above and below.
int section_footer_button_y(int index) {
  return section_footer_line_y(index) + (SECTION_FOOTER_H - SECTION_BTN_H) / 2;
}

// Objects are made in the Create Object panel and hitboxes by a row checkbox, so those two sections
// have no add button.
bool section_has_add(int index) { return index == 0 || index == 1 || index == 2 || index == SECTION_RGB; }
bool section_has_del(int) { return true; }
bool section_has_edit(int index) { return index >= 0 && index < NUM_BOTTOM_COLS; }
bool section_has_hitbox_bind(int index) { return index == SECTION_VARIABLES; }

Rect section_add_rect(int index) { return footer_button(index, bottom_section_rect(index).x + 4); }

Rect section_del_rect(int index) {
  const int step = SECTION_BTN_W + SECTION_BTN_GAP;
  // Without an add button the delete button moves into its place. The index is clamped first
  // because section_has_add takes it raw, while the rectangle belongs to the clamped section.
  const int x = bottom_section_rect(index).x + 4 + (section_has_add(clamp_section(index)) ? step : 0);
  return footer_button(index, x);
}

Rect section_edit_rect(int index) {
  const int step = SECTION_BTN_W + SECTION_BTN_GAP;
  // Counts the buttons to the left: the offset is 4 + 2 * 58 = 120 with an add button and 62
  // without.
  const int before = section_has_add(clamp_section(index)) ? 2 : 1;
  return footer_button(index, bottom_section_rect(index).x + 4 + before * step);
}

Rect section_hitbox_bind_rect(int index) {
  return footer_button(index, bottom_section_rect(index).x1() - 4 - SECTION_BTN_W);
}

Rect section_back_rect() {
  return footer_button(SECTION_STATES, bottom_section_rect(SECTION_STATES).x1() - 4 - SECTION_BTN_W);
}

LayoutPoint section_list_origin(int index) {
  const Rect sec = bottom_section_rect(index);
  int y = sec.y + SECTION_HEADER_H + 6;
  // The States list starts 30 pixels lower than the others to clear the breadcrumb line.
  if (clamp_section(index) == SECTION_STATES) y += STATE_BRANCH_H + 4;
  return LayoutPoint{sec.x + ROW_PAD_X, y};
}

int section_list_max_y(int index) { return section_footer_line_y(index) - 2; }

int section_list_inner_width(int index) {
  return std::max(40, bottom_section_rect(index).w - 2 * ROW_PAD_X - SECTION_SCROLL_GUTTER);
}

// The two scroll buttons stack above the footer: this one ends 20 pixels over the line, the lower
// one starts at 18 and ends at 2.
Rect section_scroll_up_rect(int index) {
  const Rect sec = bottom_section_rect(index);
  return Rect{sec.x1() - SECTION_SCROLL_GUTTER - 2, section_footer_line_y(index) - 36, SECTION_SCROLL_GUTTER, 16};
}

Rect section_scroll_down_rect(int index) {
  const Rect sec = bottom_section_rect(index);
  return Rect{sec.x1() - SECTION_SCROLL_GUTTER - 2, section_footer_line_y(index) - 18, SECTION_SCROLL_GUTTER, 16};
}

BranchOrigin state_branch_origin() {
  const Rect sec = bottom_section_rect(SECTION_STATES);
  return BranchOrigin{sec.x + ROW_PAD_X, sec.y + SECTION_HEADER_H + 4, sec.w - 16};
}

}  // namespace morlo::model

// designer/sprites/bottom_layout.cpp — the bottom strip's geometry and the column-widths file.
#include "designer/sprites/bottom_layout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numeric>
#include <string>
#include <system_error>

#include "common/files.h"
#include "common/json.h"
#include "common/log.h"
#include "common/numbers.h"
#include "designer/model/designer_paths.h"

namespace morlo::sprites {
namespace {

// Turns eleven column widths into the rectangles of the bottom strip, and keeps widths the user
// has changed. A drag, a set or a load normalises its input and installs it in custom_widths;
// bottom_col_widths fits the installed widths, or the defaults, to the current window. The
// rectangle functions start from bottom_section_rect, which sums those widths, so a resize or a
// drag shows up on the next call with nothing to refresh. Only set_custom_col_widths with saving
// on and save_col_widths touch the file for writing or removal.
constexpr std::string_view WIDTHS_NOTE =
    "Temporary layout from dragging bottom menu dividers. Recapture shell after locking these in.";

// The one piece of state of the strip: absent until a drag, a set or a load installs widths.
std::optional<ColWidths>& custom_widths() {
  static std::optional<ColWidths> widths;
  return widths;
}

int sum_of(const ColWidths& w) { return std::accumulate(w.begin(), w.end(), 0); }

// Steps 3 and 4 of the normalisation, on widths already whole and at least MIN_COL_W.
ColWidths fit_to_total(ColWidths w, int total) {
  // The defaults add up to 3840, so a window of that width gets them unchanged.
  const int sum = sum_of(w);
  if (sum == total || sum <= 0) return w;
  for (int& v : w) {
    // Multiplying as double matters: a width of 1000000 times a total of 3840 would overflow an
    // int.
    v = std::max(MIN_COL_W, static_cast<int>(round_half_even(static_cast<double>(v) * total / sum)));
  }
  // Rounding and the minimum can miss the total. At 1280 the defaults scale to 59, 107, 240, 100,
  // 93, 97, 133, 120, 77, 115 and 140, which is 1281, so diff is -1 and the last column drops to
  // 139.
  int diff = total - sum_of(w);
  if (diff > 0) {
    w.back() += diff;
    diff = 0;
  }
  // An excess is taken from the right, each column giving no more than it has above MIN_COL_W. For
  // a total under 11 * 48 = 528 every column ends at 48 and the sum stays above the total.
  for (int i = NUM_BOTTOM_COLS - 1; i >= 0 && diff < 0; --i) {
    const int take = std::min(-diff, w[static_cast<std::size_t>(i)] - MIN_COL_W);
    w[static_cast<std::size_t>(i)] -= take;
    diff += take;
  }
  if (diff != 0) w.back() = std::max(MIN_COL_W, w.back() + diff);
  return w;
}

ColWidths defaults_for(int total) { return fit_to_total(LOCKED_BOTTOM_WIDTHS, total); }

// All footer buttons share this top edge, 6 below the footer line that section_footer_line_y
// returns.
int by_of(const Rect& col) { return col.y1() - model::SECTION_FOOTER_H + 6; }

Rect button_at(int x, int y, int w) { return Rect{x, y, w, model::SECTION_BTN_H}; }

std::string widths_text(const ColWidths& w) {
  std::string out = "[";
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (i) out += ", ";
    out += std::to_string(w[i]);
  }
  out += ']';
  return out;
}

}  // namespace

// ---- widths ------------------------------------------------------------------------------------

ColWidths normalize_col_widths(std::optional<std::span<const double>> widths, std::optional<int> total) {
  const int t = total.value_or(model::window_w());
  if (!widths || widths->size() != NUM_BOTTOM_COLS) return defaults_for(t);
  ColWidths w{};
  for (std::size_t i = 0; i < w.size(); ++i) {
    // Callers hand finite values; anything else counts as the least width rather than being cast.
    const double v = (*widths)[i];
    // The range test comes before the cast because converting an out-of-range double to int is
    // undefined. The cast drops the fraction, so 99.9 gives 99, and anything below 48, negatives
    // included, gives 48.
    w[i] = std::isfinite(v) && std::abs(v) <= MAX_STORED_COL_W ? std::max(MIN_COL_W, static_cast<int>(v)) : MIN_COL_W;
  }
  return fit_to_total(w, t);
}

ColWidths normalize_col_widths(std::span<const int> widths, std::optional<int> total) {
  // The typed empty optional selects the double overload, which answers with the defaults.
  if (widths.size() != NUM_BOTTOM_COLS) return normalize_col_widths(std::optional<std::span<const double>>{}, total);
  std::array<double, NUM_BOTTOM_COLS> d{};
  std::copy(widths.begin(), widths.end(), d.begin());
  return normalize_col_widths(std::span<const double>(d), total);
}

ColWidths bottom_col_widths() {
  // The fitted result is not stored back, so repeated window resizes scale from the installed
  // widths and rounding does not build up.
  if (const auto& custom = custom_widths()) return normalize_col_widths(std::span<const int>(*custom));
  return defaults_for(model::window_w());
}

std::optional<ColWidths> get_custom_col_widths() { return custom_widths(); }

std::filesystem::path col_widths_path() { return model::designer_dir() / "assets" / "bottom_col_widths.json"; }

ColWidths set_custom_col_widths(std::optional<std::span<const double>> widths, bool save) {
  if (!widths) {
    custom_widths().reset();
    if (save) {
      std::error_code ec;
      std::filesystem::remove(col_widths_path(), ec);  // a file that cannot go is left as it is
    }
    return bottom_col_widths();
  }
  const ColWidths w = normalize_col_widths(widths);
  // Installed before the file is written, so the new widths stay active even when saving raises.
  custom_widths() = w;
  if (save) {
    std::array<double, NUM_BOTTOM_COLS> d{};
    std::copy(w.begin(), w.end(), d.begin());
    save_col_widths(std::span<const double>(d));
  }
  return w;
}

std::filesystem::path save_col_widths(std::optional<std::span<const double>> widths) {
  // Writing does not install: widths passed here directly reach the file but not the active
  // layout.
  const ColWidths w = widths ? normalize_col_widths(widths) : bottom_col_widths();
  Json doc = Json::object();
  doc["version"] = 1;
  // Kept for reference; load_col_widths reads only the "widths" list and refits it to the current
  // window.
  doc["window_w"] = model::window_w();
  Json names = Json::array();
  for (std::string_view n : SECTION_NAMES) names.push_back(std::string(n));
  doc["names"] = std::move(names);
  doc["widths"] = Json(w);
  doc["note"] = std::string(WIDTHS_NOTE);
  const std::filesystem::path path = col_widths_path();
  write_json_atomic(path, doc, 2);  // creates the folder; a failure raises to the caller
  log_line("layout", "saved bottom col widths \u2192 " + path.string());
  log_line("layout", "widths = " + widths_text(w) + "  sum=" + std::to_string(sum_of(w)));
  return path;
}

// Only a list of exactly eleven entries is taken. Each entry must be a finite number within
// MAX_STORED_COL_W: converting NaN, an infinity or 1e300 to an integer has no defined result, so
// such a file takes the failure path and the defaults stay.
std::optional<ColWidths> load_col_widths() {
  const std::filesystem::path path = col_widths_path();
  std::error_code ec;
  // A missing file is the normal case without saved widths, so it returns without a log line.
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  const JsonFileRead read = read_json_file(path);
  if (!read.exists) return std::nullopt;
  if (!read.ok) {
    log_line("layout", "load widths failed: " + read.error);
    return std::nullopt;
  }
  if (!read.value.is_object()) {
    log_line("layout", "load widths failed: the file holds no JSON object");
    return std::nullopt;
  }
  const auto it = read.value.find("widths");
  if (it == read.value.end() || !it->is_array() || it->size() != NUM_BOTTOM_COLS) return std::nullopt;
  std::array<double, NUM_BOTTOM_COLS> d{};
  for (std::size_t i = 0; i < d.size(); ++i) {
    const Json& v = (*it)[i];
    const bool number = v.is_number() && !v.is_boolean();
    const double x = number ? v.get<double>() : 0.0;
    // One bad entry refuses the whole list, and custom_widths is not touched until all have
    // passed. Small or negative numbers within range do pass, and normalising raises them to
    // MIN_COL_W.
    if (!number || !std::isfinite(x) || std::abs(x) > MAX_STORED_COL_W) {
      log_line("layout", "load widths failed: width " + std::to_string(i) + " is not a number within range: " +
                             v.dump(-1, ' ', false, Json::error_handler_t::replace));
      return std::nullopt;
    }
    d[i] = std::trunc(x);
  }
  const ColWidths w = normalize_col_widths(std::span<const double>(d));
  custom_widths() = w;
  log_line("layout", "loaded bottom col widths: " + widths_text(w));
  return w;
}

std::array<int, NUM_BOTTOM_COLS - 1> divider_xs() {
  const ColWidths w = bottom_col_widths();
  std::array<int, NUM_BOTTOM_COLS - 1> xs{};
  int x = 0;
  // Running sum of the widths: 176, 320, 720 give dividers at 176, 496 and 1216. The right edge of
  // the last column is no divider.
  for (std::size_t i = 0; i < xs.size(); ++i) xs[i] = x += w[i];
  return xs;
}

ColWidths apply_divider_drag(int divider_index, double new_x) {
  ColWidths w = bottom_col_widths();
  if (divider_index < 0 || divider_index > NUM_BOTTOM_COLS - 2 || !std::isfinite(new_x)) return w;
  const auto i = static_cast<std::size_t>(divider_index);
  // Only the two columns beside the divider change, and their outer edges stay put. With the
  // defaults at 3840, divider 0 lies between 0 and 496, so it can move from 48 to 448; dragging it
  // to 500 gives widths 448 and 48.
  const int left = std::accumulate(w.begin(), w.begin() + divider_index, 0);
  const int right = left + w[i] + w[i + 1];
  const double lo = left + MIN_COL_W, hi = right - MIN_COL_W;
  // The inner clamp bounds the value before rounding; the outer one keeps both columns at
  // MIN_COL_W or more. std::max(lo, hi) upholds std::clamp's rule that the lower bound is not
  // above the upper.
  const int x = static_cast<int>(std::clamp(round_half_even(std::clamp(new_x, -1e9, 1e9)), lo, std::max(lo, hi)));
  w[i] = x - left;
  w[i + 1] = right - x;
  w = normalize_col_widths(std::span<const int>(w));
  custom_widths() = w;
  return w;
}

// ---- rectangles --------------------------------------------------------------------------------

Rect bottom_section_rect(int index) {
  // A stray index gives the first or last column instead of reading outside the widths.
  index = std::clamp(index, 0, NUM_BOTTOM_COLS - 1);
  const ColWidths w = bottom_col_widths();
  const int x = std::accumulate(w.begin(), w.begin() + index, 0);
  return Rect{x, model::BOTTOM_Y, w[static_cast<std::size_t>(index)], model::bottom_h()};
}

int section_footer_line_y(int index) { return bottom_section_rect(index).y1() - model::SECTION_FOOTER_H; }

Rect section_add_rect(int index) {
  const Rect c = bottom_section_rect(index);
  return button_at(c.x + 4, by_of(c), model::SECTION_BTN_W);
}

Rect section_del_rect(int index) {
  const Rect c = bottom_section_rect(index);
  // Add, Del and Edit sit at offsets 4, 62 and 120. In a column without Add the other two move one
  // slot left, so this must agree with section_has_add, as must section_edit_rect.
  return button_at(c.x + (section_has_add(index) ? 62 : 4), by_of(c), model::SECTION_BTN_W);
}

Rect section_edit_rect(int index) {
  const Rect c = bottom_section_rect(index);
  return button_at(c.x + (section_has_add(index) ? 120 : 62), by_of(c), model::SECTION_BTN_W);
}

Rect section_back_rect() {
  const Rect c = bottom_section_rect(COL_STATES);
  return button_at(c.x1() - 56, by_of(c), model::SECTION_BTN_W);
}

Rect section_set_rect(int index) {
  const Rect c = bottom_section_rect(index);
  const int w = std::max(model::SECTION_BTN_W + 28, 88);
  // In the States column the button moves left to make room for Back: at a width of 88 it ends 62
  // from the right edge, 6 short of Back at 56. Elsewhere it ends 4 from the edge.
  return button_at(index == COL_STATES ? c.x1() - 150 : c.x1() - 92, by_of(c), w);
}

Rect variable_set_rect() { return section_set_rect(COL_VARIABLES); }

Rect condition_mode_rect(int mode_index) {
  const Rect c = bottom_section_rect(COL_CONDITIONS);
  // Mode 0 covers 228 to 164 from the right edge, and any other index 160 to 96, leaving a gap of
  // 4.
  return button_at(c.x1() - (mode_index == 0 ? 228 : 160), by_of(c), 64);
}

Rect condition_hide_btn_rect() {
  const Rect c = bottom_section_rect(COL_CONDITIONS);
  return button_at(c.x1() - 56, by_of(c), model::SECTION_BTN_W);
}

Rect objects_hide_btn_rect(int col) {
  const Rect c = bottom_section_rect(col);
  return button_at(c.x1() - 56, by_of(c), model::SECTION_BTN_W);
}

Rect hitbox_action_entry_rect() {
  const Rect c = bottom_section_rect(COL_HITBOXES);
  return button_at(c.x1() - 76, by_of(c), 72);
}

// Shares one slot with the action entry, so moving either moves both.
Rect hitbox_hover_btn_rect() { return hitbox_action_entry_rect(); }

Rect hitbox_click_btn_rect() {
  const Rect c = bottom_section_rect(COL_HITBOXES);
  return button_at(c.x1() - 154, by_of(c), 72);
}

Rect hitbox_action_done_rect() {
  const Rect c = bottom_section_rect(COL_HITBOXES);
  return button_at(c.x1() - 228, by_of(c), 68);
}

Rect hitbox_action_btn_rect() {
  const Rect c = bottom_section_rect(COL_HITBOXES);
  // Spans the click and hover slots together: both layouts start 154 from the right edge and end 4
  // from it.
  return button_at(c.x1() - 154, by_of(c), 150);
}

Rect hitbox_actions_list_btn_rect() {
  const Rect c = bottom_section_rect(COL_HITBOXES);
  return button_at(c.x1() - 240, by_of(c), 80);
}

std::pair<int, int> section_list_origin(int index) {
  const Rect c = bottom_section_rect(index);
  // The States list starts 30 lower than the others, leaving room for the branch line that
  // state_branch_origin puts at 44.
  return {c.x + model::ROW_PAD_X, c.y + (index == COL_STATES ? 76 : 46)};
}

int section_list_max_y(int index) { return section_footer_line_y(index) - 2; }

int section_list_inner_width(int index) {
  // The floor of 40 keeps the width positive in a column squeezed towards MIN_COL_W.
  return std::max(40, bottom_section_rect(index).w - 2 * model::ROW_PAD_X - model::SECTION_SCROLL_GUTTER);
}

Rect section_scroll_up_rect(int index) {
  const Rect c = bottom_section_rect(index);
  // The up arrow covers 48 to 26 above the footer line and the down arrow 24 to 2, so the two
  // never overlap.
  return Rect{c.x1() - 22, section_footer_line_y(index) - 48, 20, 22};
}

Rect section_scroll_down_rect(int index) {
  const Rect c = bottom_section_rect(index);
  return Rect{c.x1() - 22, section_footer_line_y(index) - 24, 20, 22};
}

BranchOrigin state_branch_origin() {
  const Rect c = bottom_section_rect(COL_STATES);
  return {c.x + 8, c.y + 44, c.w - 16};
}

std::pair<Rect, Rect> rgb_toolbar_rects() {
  const Rect c = bottom_section_rect(COL_RGBS);
  const int left = c.x + 4;
  const int y = model::BOTTOM_Y - 32;
  // The 12 is a margin of 4 on each side plus the gap of 4. With the defaults at 3840 the column
  // starts at 3421 and is 419 wide: each button gets 203, and the second ends at 3835, inside the
  // limit of 3836.
  int w = std::max(48, (c.w - 12) / 2);
  // The minimum of 48 can push the second button past the window in a narrow column, so the width
  // is recomputed from the space left, down to 40.
  if (left + 2 * w + RGB_TOOLBAR_GAP > model::window_w() - 4) w = std::max(40, (model::window_w() - 12 - left) / 2);
  return {Rect{left, y, w, RGB_TOOLBAR_H}, Rect{left + w + RGB_TOOLBAR_GAP, y, w, RGB_TOOLBAR_H}};
}

int rgb_column_width() {
  // Three swatches of 42 with two gaps of 4 take 134; the scroll gutter, row padding and 8 more
  // come on top.
  return RGB_SWATCH_COLS * RGB_CELL + (RGB_SWATCH_COLS - 1) * RGB_GAP + model::SECTION_SCROLL_GUTTER +
         2 * model::ROW_PAD_X + 8;
}

bool section_has_add(int index) {
  return index == COL_GAMES || index == COL_STATES || index == COL_CONDITIONS || index == COL_VARIABLES ||
         index == COL_RGBS;
}

// Unlike bottom_section_rect, these tests do not clamp: an index outside the strip has no buttons.
bool section_has_del(int index) { return index >= 0 && index < NUM_BOTTOM_COLS; }

bool section_has_edit(int index) { return index >= 0 && index < NUM_BOTTOM_COLS && index != COL_HITBOXES; }

// ---- kinds and columns -------------------------------------------------------------------------

std::span<const std::string_view> kinds_for_col(int col) {
  for (const ObjectTypeCol& t : OBJECT_TYPE_COLS) {
    if (t.col == col) return t.kinds;
  }
  // An empty span marks a column that holds no objects; object_kind_for_col tests for it before
  // calling front(), which needs at least one element.
  return {};
}

std::optional<std::string_view> object_kind_for_col(int col) {
  const auto kinds = kinds_for_col(col);
  if (kinds.empty()) return std::nullopt;
  return kinds.front();
}

int col_for_object_kind(std::string_view kind) {
  std::string lower(kind);
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which a plain char can hold for non-ASCII bytes.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const ObjectTypeCol& t : OBJECT_TYPE_COLS) {
    if (std::find(t.kinds.begin(), t.kinds.end(), lower) != t.kinds.end()) return t.col;
  }
  return COL_TEXT;
}

}  // namespace morlo::sprites

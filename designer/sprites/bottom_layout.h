// designer/sprites/bottom_layout.h — the geometry of the sprite interface's eleven-column bottom
// strip: column indices and names, the column widths with their normalisation, the divider drag,
// the file that keeps dragged widths, the footer buttons, list areas and scroll arrows of each
// column, and the maps between object kinds and columns.
//
// These names are the eleven-column strip's own. The chrome's older six-section strip has
// namesakes with other values in model::editor_layout; nothing here uses or shadows them.
// Every rectangle is computed from the active widths and the live window size on each call.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "designer/model/editor_layout.h"

namespace morlo::sprites {

using model::Rect;

inline constexpr int COL_GAMES = 0;
inline constexpr int COL_STATES = 1;
inline constexpr int COL_CONDITIONS = 2;
inline constexpr int COL_VARIABLES = 3;
inline constexpr int COL_LINE = 4;
inline constexpr int COL_TRIANGLE = 5;
inline constexpr int COL_RECT = 6;
inline constexpr int COL_TEXT = 7;  // a column index here, not a colour
inline constexpr int COL_LIST = 8;
inline constexpr int COL_HITBOXES = 9;
inline constexpr int COL_RGBS = 10;

inline constexpr int NUM_BOTTOM_COLS = 11;
inline constexpr int SECTION_RGB = COL_RGBS;
inline constexpr std::array<std::string_view, NUM_BOTTOM_COLS> SECTION_NAMES = {
    "Games", "States", "Conditions", "Variables", "Lines", "Triangles",
    "Rectangles", "Textboxes", "Lists", "Hitboxes", "RGBs"};

struct ObjectTypeCol {
  int col = 0;
  std::string_view name;
  std::span<const std::string_view> kinds;
};

namespace detail {
inline constexpr std::array<std::string_view, 1> LINE_KINDS = {"line"};
inline constexpr std::array<std::string_view, 1> TRIANGLE_KINDS = {"triangle"};
inline constexpr std::array<std::string_view, 1> RECT_KINDS = {"rectangle"};
inline constexpr std::array<std::string_view, 1> TEXT_KINDS = {"textbox"};
inline constexpr std::array<std::string_view, 1> LIST_KINDS = {"list"};
}  // namespace detail

inline constexpr std::array<ObjectTypeCol, 5> OBJECT_TYPE_COLS = {{
    {COL_LINE, "Lines", detail::LINE_KINDS},
    {COL_TRIANGLE, "Triangles", detail::TRIANGLE_KINDS},
    {COL_RECT, "Rectangles", detail::RECT_KINDS},
    {COL_TEXT, "Textboxes", detail::TEXT_KINDS},
    {COL_LIST, "Lists", detail::LIST_KINDS},
}};

using ColWidths = std::array<int, NUM_BOTTOM_COLS>;

inline constexpr ColWidths LOCKED_BOTTOM_WIDTHS = {176, 320, 720, 300, 280, 290, 400, 360, 230, 345, 419};
inline constexpr int MIN_COL_W = 48;
inline constexpr int DIVIDER_HIT_HALF = 6;
inline constexpr int RGB_CELL = 42;
inline constexpr int RGB_GAP = 4;
inline constexpr int RGB_SWATCH_COLS = 3;
inline constexpr int RGB_TOOLBAR_H = 28;
inline constexpr int RGB_TOOLBAR_GAP = 4;
inline constexpr int NUM_BANK_ROWS = 5;
inline constexpr int NUM_BANK_COLS = 5;
inline constexpr int NUM_BANK_CELLS = 25;
inline constexpr int NUM_BANK_GAP = 3;
inline constexpr int NUM_BANK_H = 22;
inline constexpr int NUM_BANK_MIN_CHAR_W = 8;
inline constexpr int NUM_BANK_PAD_X = 6;
inline constexpr int NUM_BANK_BASE_W = 52;

// A stored width list is refused when an entry lies outside this range (or is no finite number).
inline constexpr double MAX_STORED_COL_W = 1'000'000;

// ---- widths ------------------------------------------------------------------------------------

// Eleven widths of at least MIN_COL_W summing to `total` (the live window width when absent); any
// other count gives the defaults normalised to the total.
ColWidths normalize_col_widths(std::optional<std::span<const double>> widths, std::optional<int> total = std::nullopt);
ColWidths normalize_col_widths(std::span<const int> widths, std::optional<int> total = std::nullopt);
// The active widths: the custom ones normalised to the window width, else the defaults.
ColWidths bottom_col_widths();
std::optional<ColWidths> get_custom_col_widths();
// With widths: normalises, installs and (when saving) writes the file; returns them. Without:
// clears the custom widths and (when saving) deletes the file; returns the defaults.
ColWidths set_custom_col_widths(std::optional<std::span<const double>> widths, bool save = true);
// designer_dir() / "assets" / "bottom_col_widths.json".
std::filesystem::path col_widths_path();
// Writes the given widths (or the active ones), normalised; a write failure raises to the caller.
std::filesystem::path save_col_widths(std::optional<std::span<const double>> widths = std::nullopt);
// Installs the widths of the file when it holds eleven finite numbers; see the .cpp for the rules.
std::optional<ColWidths> load_col_widths();
std::array<int, NUM_BOTTOM_COLS - 1> divider_xs();
// Moves the divider right of column `divider_index`; installs the result without writing the file.
ColWidths apply_divider_drag(int divider_index, double new_x);

// ---- rectangles --------------------------------------------------------------------------------

Rect bottom_section_rect(int index);
int section_footer_line_y(int index);
Rect section_add_rect(int index);
Rect section_del_rect(int index);
Rect section_edit_rect(int index);
Rect section_back_rect();
Rect section_set_rect(int index);
Rect variable_set_rect();
Rect condition_mode_rect(int mode_index);
Rect condition_hide_btn_rect();
Rect objects_hide_btn_rect(int col);
Rect hitbox_action_entry_rect();
Rect hitbox_hover_btn_rect();
Rect hitbox_click_btn_rect();
Rect hitbox_action_done_rect();
Rect hitbox_action_btn_rect();
Rect hitbox_actions_list_btn_rect();
std::pair<int, int> section_list_origin(int index);
int section_list_max_y(int index);
int section_list_inner_width(int index);
Rect section_scroll_up_rect(int index);
Rect section_scroll_down_rect(int index);

struct BranchOrigin {
  int x = 0, y = 0, width = 0;
  bool operator==(const BranchOrigin&) const = default;
};
BranchOrigin state_branch_origin();
// Settings (first) and Export (second) above the RGBs column.
std::pair<Rect, Rect> rgb_toolbar_rects();
int rgb_column_width();

bool section_has_add(int index);
bool section_has_del(int index);
bool section_has_edit(int index);

// ---- kinds and columns -------------------------------------------------------------------------

std::span<const std::string_view> kinds_for_col(int col);
std::optional<std::string_view> object_kind_for_col(int col);
// Compared in lower case; every kind no object-type column lists gives COL_TEXT.
int col_for_object_kind(std::string_view kind);

}  // namespace morlo::sprites

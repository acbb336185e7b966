// designer/scene/list_layout.h — the size and bands of a list object (friends list, friends-search
// list, dropdown), fitting cell text into a width by ellipsis or two-line wrapping, the nine list
// colour slots and the title button's layers in normal form, and the square button of the title row.
//
// Everything that lays out, draws or hit-tests a list goes through list_metrics, so the designer and
// the client size a list the same way. list_metrics writes the size and row count back to the object:
// a list's stored size is never below what its content needs once it has been measured.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/color_spec.h"
#include "designer/model/records.h"

namespace morlo::scene {

using model::EditorObject;

inline constexpr double LIST_PAD = 10.0;
inline constexpr double LIST_COL_GAP = 12.0;
inline constexpr double LIST_SCROLL_GUTTER = 10.0;
inline constexpr double FRIENDS_SEARCH_SCROLL_GUTTER = 16.0;
inline constexpr int LIST_MAX_ROWS = 100;
inline constexpr int LIST_DEFAULT_ROWS = 12;
inline constexpr double LIST_DEFAULT_FONT_SIZE = 18.0;
inline constexpr double LIST_MIN_FONT_SIZE = 8.0;
inline constexpr std::string_view LIST_DEFAULT_TITLE = "Friends List";
inline constexpr std::string_view ELLIPSIS = "...";

// The colour slots, in the order the designer lists them.
inline constexpr std::array<std::string_view, 9> LIST_COLOR_FIELDS = {
    "list_bg_title", "list_fg_title",  "list_bg_header",    "list_fg_header",     "list_bg_row_a",
    "list_bg_row_b", "list_fg_row",    "list_border_color", "list_divider_color",
};
inline constexpr std::array<Rgb, 9> LIST_COLOR_DEFAULTS = {{
    {0.18, 0.18, 0.22},
    {0.92, 0.92, 0.94},
    {0.22, 0.22, 0.26},
    {0.75, 0.75, 0.8},
    {0.2, 0.2, 0.22},
    {0.15, 0.15, 0.17},
    {0.92, 0.92, 0.94},
    {0.35, 0.35, 0.4},
    {0.0, 0.0, 0.0},
}};
inline constexpr std::array<std::string_view, 9> LIST_COLOR_LABELS = {
    "Title BG", "Title Tx", "Col BG", "Col Tx", "Row BG A", "Row BG B", "Row Tx", "Border", "Lines",
};
// What get_list_color gives for a field that is not one of the nine slots.
inline constexpr Rgb LIST_UNKNOWN_SLOT_RGB = {0.5, 0.5, 0.5};

inline constexpr Rgb LIST_BTN_RECT_DEFAULT = {0.55, 0.55, 0.58};
inline constexpr Rgb LIST_BTN_TRI_DEFAULT = {0.95, 0.95, 0.97};

// ---- text measuring and fitting ------------------------------------------------------------------

// The ink width of one line of text as the text batch lays it out; 0 for empty text. Falls back to
// a character-count estimate (0.55 x size per character, 0.62 bold) if the layout cannot be made.
double measure_text_width(std::string_view text, std::string_view font_type = "arial", double font_size = 18.0,
                          bool bold = false);

// The text, or its longest prefix followed by "...", that fits max_w (raised to at least 4).
std::string ellipsize_text(std::string_view text, double max_w, std::string_view font_type = "arial",
                           double font_size = 18.0, bool bold = false);

// One word split into at most max_lines lines by characters, each holding at least one character;
// what does not fit in max_lines lines is dropped.
std::vector<std::string> hard_wrap_word(std::string_view word, double max_w, std::string_view font_type = "arial",
                                        double font_size = 18.0, bool bold = false, int max_lines = 2);

// The trimmed text word-wrapped into at most max_lines lines (always at least one, maybe empty);
// words wider than max_w are broken by characters; text past the last line is dropped.
std::vector<std::string> wrap_text_lines(std::string_view text, double max_w, std::string_view font_type = "arial",
                                         double font_size = 18.0, bool bold = false, int max_lines = 2);

// The display lines of one cell at regular weight: wrapped (max_lines at least 1) or one ellipsized line.
std::vector<std::string> fit_cell_text(std::string_view text, double max_w, std::string_view font_type,
                                       double font_size, bool wrap, int max_lines = 2);
// The same into a caller's vector, reusing its strings, for code that fits every cell on every frame.
void fit_cell_text(std::string_view text, double max_w, std::string_view font_type, double font_size, bool wrap,
                   int max_lines, std::vector<std::string>& out);

// ---- metrics ---------------------------------------------------------------------------------------

enum class ListKind { Friends, FriendsSearch, Dropdown };

// The list kind of a stored type, lower-cased (aliases included); anything else is a friends list.
ListKind list_kind(std::string_view list_type);
// Whether the friend-code rule applies to this type ("friendssearch" is a friends-search list but
// keeps its codes as they are).
bool list_type_takes_friend_codes(std::string_view list_type);

struct ListMetrics {
  double w = 0, h = 0;
  double min_w = 0, min_h = 0;
  double fs = LIST_DEFAULT_FONT_SIZE;
  std::string font = "arial";
  std::string title = std::string(LIST_DEFAULT_TITLE);
  double title_fs = LIST_DEFAULT_FONT_SIZE + 2;
  double title_h = 0, toolbar_h = 0, header_h = 0;
  double unit_h = 30;
  double pad = LIST_PAD, col_gap = LIST_COL_GAP, scroll_gutter = LIST_SCROLL_GUTTER;
  std::vector<std::string> columns;
  std::vector<double> col_ws;
  int n_rows = LIST_DEFAULT_ROWS;
  bool wrap = false;
  bool show_title = true;
  bool show_header = true;
  bool is_dropdown = false;
  bool is_friends_search = false;
  bool dropdown_open = false;

  // The top of the body rows relative to the panel's top edge.
  double bands_h() const { return title_h + toolbar_h + header_h; }
};

// Lays the list out and writes list_w/rect_w, list_h/rect_h, list_rows (and older column names) back.
ListMetrics list_metrics(EditorObject& o);
// The same into a caller's record, reusing its strings and vectors.
void list_metrics(EditorObject& o, ListMetrics& out);

// ---- colours ------------------------------------------------------------------------------------------

// One slot as solid RGB 0..1; a slot whose channels are no numbers gives the slot's default, a
// field that is not a slot gives LIST_UNKNOWN_SLOT_RGB.
Rgb get_list_color(const EditorObject& o, std::string_view field);
// Every slot solid and clamped, in place.
void ensure_list_colors(EditorObject& o);

// The second cell of every row of a friends list becomes the 10-digit friend code of its position.
void ensure_friends_codes(EditorObject& o);

// The title button's square / triangle layers in normal form (count 1..12, one solid colour per
// layer, count - 1 gaps of at least 0); returns the layer colours.
model::ColorList& ensure_list_btn_rect_layers(EditorObject& o);
model::ColorList& ensure_list_btn_tri_layers(EditorObject& o);

// ---- title button -------------------------------------------------------------------------------------

struct TitleButtonGeom {
  double cx = 0, cy = 0;
  double size = 0;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double corner_radius = 0;
};

// Absent unless the list has its title button on and its title shown. Ignores the rotation.
std::optional<TitleButtonGeom> list_title_btn_geom(const EditorObject& o);
// The right-pointing arrow inside the button.
std::array<std::array<double, 2>, 3> list_title_btn_triangle_pts(const TitleButtonGeom& geom);
// Inside the button's square, edges included.
bool point_in_list_title_btn(const EditorObject& o, double mx, double my);

}  // namespace morlo::scene

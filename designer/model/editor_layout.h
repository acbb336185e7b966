// designer/model/editor_layout.h — the designer window's layout in design pixels: the fixed 1500 x 1500
// scene pane, the Create Object panel right of it, the six-section bottom strip below it, the top-bar
// buttons, the centred modals and the chrome colours. It also owns the scene size every project is
// stored at, which the project files, the scene background and the editing code rely on.
//
// The window size and the States extra width are live values: every rectangle is computed from the
// current values on each call, so callers ask again rather than keep copies taken at start-up.
#pragma once

#include <array>
#include <string_view>

namespace morlo::model {

// An integer rectangle; x1 and y1 are the exclusive right and bottom edges. Values are never changed
// in place: inset() and the layout operations hand out new rectangles.
struct Rect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;

  constexpr int x1() const { return x + w; }
  constexpr int y1() const { return y + h; }
  // Half-open, so neighbouring rectangles never both claim a point on their shared edge.
  constexpr bool contains(double px, double py) const { return x <= px && px < x1() && y <= py && py < y1(); }
  constexpr Rect inset(int left = 0, int top = 0, int right = 0, int bottom = 0) const {
    return Rect{x + left, y + top, w - left - right, h - top - bottom};
  }
  constexpr bool operator==(const Rect&) const = default;
};

using LayoutColor = std::array<double, 3>;

// ---- fixed sizes -------------------------------------------------------------------------------

inline constexpr int SCENE_W = 1500;
inline constexpr int SCENE_H = 1500;
// Older projects were drawn on a 1000-pixel scene; their content is scaled by SCENE_W / LEGACY_SCENE.
inline constexpr int LEGACY_SCENE = 1000;
inline constexpr int SCENE_X = 0;
inline constexpr int SCENE_Y = 0;
inline constexpr int RIGHT_X = SCENE_W;
inline constexpr int BOTTOM_Y = SCENE_H;

inline constexpr int NUM_BOTTOM_COLS = 6;
inline constexpr std::array<std::string_view, NUM_BOTTOM_COLS> SECTION_NAMES = {
    "States", "Conditions", "Variables", "Objects", "Hitboxes", "RGBs"};
inline constexpr int SECTION_STATES = 0;
inline constexpr int SECTION_VARIABLES = 2;
inline constexpr int SECTION_RGB = 5;
inline constexpr int SECTION_HEADER_H = 40;
inline constexpr int STATES_COL_EXTRA_MAX = 24;
inline constexpr int ROW_H = 28;
inline constexpr int ROW_PAD_X = 8;
inline constexpr int CHECKBOX_SIZE = 18;
inline constexpr int CHECKBOX_GAP = 6;
inline constexpr int STATE_BRANCH_H = 26;
inline constexpr int SECTION_BTN_W = 52;
inline constexpr int SECTION_BTN_H = 52;
inline constexpr int SECTION_BTN_GAP = 6;
inline constexpr int SECTION_FOOTER_H = SECTION_BTN_H + 12;
inline constexpr int SECTION_SCROLL_GUTTER = 18;

inline constexpr int CREATE_HEADER_H = 52;
inline constexpr int CREATE_TITLE_X = RIGHT_X + 16;
inline constexpr int CREATE_TITLE_Y = 14;
inline constexpr int CREATE_TITLE_FONT = 22;
inline constexpr int CREATE_BTN_SIZE = 34;
inline constexpr int CREATE_BTN_GAP = 10;
inline constexpr int CREATE_TOOL_PAD_X = 10;
inline constexpr int CREATE_TOOL_PAD_Y = 8;
inline constexpr int CREATE_TOOL_ROW_H = 42;
inline constexpr int CREATE_TOOL_GAP = 6;
inline constexpr int CREATE_BOX_PAD = 10;
inline constexpr int CREATE_ARROW_INK = 10;
inline constexpr int CREATE_GRID_LABEL_H = 34;
inline constexpr int CREATE_FIELD_LABEL_H = 16;
// Create rows that carry field labels and so stand CREATE_FIELD_LABEL_H taller; none at present.
inline constexpr std::array<int, 0> CREATE_LABELED_PARAM_ROWS = {};

inline constexpr int RGB_PANEL_SWATCH = 36;

inline constexpr int DEFAULT_WINDOW_W = 3840;
inline constexpr int DEFAULT_WINDOW_H = 2160;
// The smallest window that still keeps the footer buttons inside it.
inline constexpr int MIN_WINDOW_W = SCENE_W + 400;
inline constexpr int MIN_WINDOW_H = SCENE_H + 120;

// ---- chrome colours (RGB 0..1) -----------------------------------------------------------------

inline constexpr LayoutColor COL_BG = {0.12, 0.12, 0.14};
inline constexpr LayoutColor COL_PANEL = {0.16, 0.16, 0.19};
inline constexpr LayoutColor COL_PANEL_ALT = {0.18, 0.18, 0.22};
inline constexpr LayoutColor COL_SCENE = {0.55, 0.55, 0.58};
inline constexpr LayoutColor COL_BORDER = {0.28, 0.28, 0.32};
inline constexpr LayoutColor COL_TEXT = {0.92, 0.92, 0.94};
inline constexpr LayoutColor COL_DIM = {0.55, 0.55, 0.6};
inline constexpr LayoutColor COL_ACCENT = {0.35, 0.55, 0.95};
inline constexpr LayoutColor COL_BUTTON = {0.22, 0.22, 0.26};
inline constexpr LayoutColor COL_BUTTON_HOT = {0.3, 0.34, 0.42};
inline constexpr LayoutColor COL_SECTION_LINE = {0.3, 0.3, 0.34};
inline constexpr LayoutColor COL_ROW_SEL = {0.22, 0.28, 0.4};
inline constexpr LayoutColor COL_ROW_PRIMARY = {0.16, 0.42, 0.28};
inline constexpr LayoutColor COL_ROW_RELATED = {0.18, 0.34, 0.28};
inline constexpr LayoutColor COL_CHECK_OFF = {0.2, 0.2, 0.24};
inline constexpr LayoutColor COL_CHECK_ON = {0.25, 0.55, 0.35};
inline constexpr LayoutColor COL_ROW_TEXT = {0.9, 0.9, 0.92};

// ---- live values -------------------------------------------------------------------------------

int window_w();
int window_h();
int right_w();       // window_w() - SCENE_W
int bottom_h();      // window_h() - SCENE_H
int bottom_col_w();  // window_w() / 6, rounded down
int create_title_x();

// Sets the window's client size (truncated to whole pixels, at least MIN_WINDOW_W x MIN_WINDOW_H)
// and recomputes the derived values. The scene keeps its size; the panels absorb the change.
void set_layout_window_size(double w, double h);

// The extra width of the States section, truncated and clamped to 0..STATES_COL_EXTRA_MAX; the chrome
// widens States this way to fit a trailing breadcrumb mark.
void set_states_col_extra(double extra);
int get_states_col_extra();

// The six section widths, States first; they always add up to window_w(), and any rest of the even
// split goes to the last section.
std::array<int, NUM_BOTTOM_COLS> bottom_col_widths();

// ---- rectangles --------------------------------------------------------------------------------

Rect scene_rect();
Rect right_panel_rect();
Rect bottom_strip_rect();
Rect create_object_header_rect();
Rect edit_mode_button_rect();
Rect settings_button_rect();
Rect games_button_rect();
Rect export_game_button_rect();
Rect button_2d_rect();
Rect button_3d_rect();
Rect rgb_picker_rect();
Rect padding_picker_rect();
Rect settings_modal_rect();
Rect games_modal_rect();
Rect triangle_geom_modal_rect();
Rect rectangle_geom_modal_rect();
// The "Points" modal: taller with each field, up to a cap that eight rows may pass.
Rect extra_geom_modal_rect(int n_fields = 3);
// The "Layers" modal: taller with each layer, kept inside the window.
Rect triangle_rgb_modal_rect(int n_layers = 2);
// Section `index`, clamped to 0..5.
Rect bottom_section_rect(int index);
Rect rgb_panel_rect();

// ---- Create Object rows ------------------------------------------------------------------------

struct CreateRowOrigin {
  int x0 = 0;
  int y = 0;
  int max_x = 0;
  bool operator==(const CreateRowOrigin&) const = default;
};

// Row 0 is the selected-object editor, row 1 the Text create defaults. A negative index counts as 0.
CreateRowOrigin create_tool_row_origin(int row_index = 0);
int create_grid_label_y();
Rect create_textbox_row_rect();
Rect create_textbox_button_rect();

// ---- section footers, lists and scroll controls ------------------------------------------------
// The rectangles of a section index work on bottom_section_rect(index), so an index out of range
// answers for the section it is clamped to; the section_has_* questions take the index as given.

int section_footer_line_y(int index);
int section_footer_button_y(int index);
bool section_has_add(int index);
bool section_has_del(int index);
bool section_has_edit(int index);
bool section_has_hitbox_bind(int index);
Rect section_add_rect(int index);
Rect section_del_rect(int index);
Rect section_edit_rect(int index);
Rect section_hitbox_bind_rect(int index);
Rect section_back_rect();

struct LayoutPoint {
  int x = 0;
  int y = 0;
  bool operator==(const LayoutPoint&) const = default;
};

LayoutPoint section_list_origin(int index);
int section_list_max_y(int index);
int section_list_inner_width(int index);
Rect section_scroll_up_rect(int index);
Rect section_scroll_down_rect(int index);

struct BranchOrigin {
  int x = 0;
  int y = 0;
  int max_w = 0;
  bool operator==(const BranchOrigin&) const = default;
};

// Where the States breadcrumb line starts and how wide it may grow.
BranchOrigin state_branch_origin();

}  // namespace morlo::model

// designer/chrome/create_grid.h — the Create Object panel's column grid and its headers, the builder
// that places one row's boxes, the bracket around a row, the cells that sit in the shared columns
// (steppers, colour, fill, layers, centre, points, angle) with their click targets, and the number
// formats every Create row and geometry dialog shows.
//
// Shared parameters sit in fixed columns so that like values line up from row to row and a changing
// value never shifts its neighbours; what only one kind has is packed after the Angle column.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "designer/chrome/chrome_records.h"
#include "designer/scene/text_edit.h"

namespace morlo::chrome::detail {

// Every Create row is drawn at this size.
inline constexpr double CREATE_FONT = 13.0;

struct CreateGrid {
  double fs = CREATE_FONT;
  double pad = 0, gap = 0, arrow_ink = 0, content_h = 0;
  int box_h = 0;
  double type_w = 0, fill_w = 0, rgb_w = 0, stepper_w = 0, layers_w = 0, center_w = 0, points_w = 0, angle_w = 0;
  double x_type = 0, x_fill = 0, x_rgb = 0, x_width = 0, x_round = 0, x_layers = 0, x_cx = 0, x_cy = 0,
         x_points = 0, x_angle = 0, x_unique = 0;
  double max_x = 0, label_y = 0;
};

// Computed afresh on each call: the panel width follows the window and the columns follow text widths.
CreateGrid get_create_grid();

// The layout state of one row while it is built.
struct RowBuilder {
  double pad = 0, gap = 0, fs = CREATE_FONT, arrow_ink = 0;
  double x0 = 0, y_band = 0, max_x = 0, content_h = 0;
  int box_h = 0;
  double y = 0;
  double x_cursor = 0;
  std::vector<std::pair<std::string, Rect>> cells{};
  std::optional<CreateGrid> grid{};

  explicit RowBuilder(int row_index, bool use_grid = true);

  Rect next_box(double content_w);
  Rect box_at(double x, double content_w) const;
  Rect type_rect();
  // A box of a grid column: its left edge and whole width, cut to whole pixels.
  Rect column_box(double x, double width) const;
  void begin_unique();
  void draw_box(ChromeDrawLists& lists, const Rect& box, const model::LayoutColor& fill, bool hot = false,
                bool focus = false) const;
  void put(std::string_view name, const Rect& box);
  // The box placed under that name, if any.
  std::optional<Rect> cell(std::string_view name) const;
};

Rect box_for_content(double x, double y, double content_w, double content_h, double pad = model::CREATE_BOX_PAD);

void draw_create_grid_headers(ChromeDrawLists& lists);
// A bracket open at the top: bottom line and two ticks, from the first box to the last.
void frame_create_row(ChromeDrawLists& lists, const Rect& first, const Rect& last, double max_x);

std::array<engine::Vec3, 3> chevron_points(const Rect& box, bool left);
void append_chevron(ChromeDrawLists& lists, const Rect& box, bool left);
void draw_param_field_label(ChromeDrawLists& lists, const Rect& box, std::string_view text, double size = 11.0);

// ---- cells ---------------------------------------------------------------------------------------

struct StepperSpec {
  std::string_view key;
  std::string_view value;
  std::string_view dec_kind;
  std::string_view inc_kind;
  std::optional<double> value_width{};
  std::string_view hit_name{};
  std::optional<double> column_x{};
  bool empty_value = false;
};
void draw_create_stepper(ChromeDrawLists& lists, RowBuilder& b, const StepperSpec& spec);

void draw_round_stepper(ChromeDrawLists& lists, RowBuilder& b, double radius, std::string_view prefix,
                        std::string_view hit_name, std::optional<double> column_x = std::nullopt);

// True when the colour focus text names this RGB cell's target.
bool rgb_cell_focused(std::string_view color_focus, std::string_view target);
Rect draw_create_rgb_cell(ChromeDrawLists& lists, RowBuilder& b, const Rgb& color, std::string_view target,
                          std::string_view color_focus, std::string_view hit_kind = "tb_open_rgb",
                          std::optional<double> column_x = std::nullopt, bool empty_value = false);
Rect draw_create_tool_type(ChromeDrawLists& lists, RowBuilder& b, std::string_view label, std::string_view tool_id,
                           bool selected);
Rect draw_fill_toggle(ChromeDrawLists& lists, RowBuilder& b, bool filled, std::string_view hit_kind,
                      std::string_view hit_name);
Rect draw_layers_cell(ChromeDrawLists& lists, RowBuilder& b, int count, std::string_view hit_kind,
                      std::string_view hit_name);
// The X and Y fields; returns (X box, Y box).
std::pair<Rect, Rect> draw_center_xy_columns(ChromeDrawLists& lists, RowBuilder& b, scene::TextEditController* edit,
                                             double cx, double cy, std::string_view scope, std::string_view name,
                                             bool bind_edit = true);
Rect draw_points_cell(ChromeDrawLists& lists, RowBuilder& b, std::string_view hit_kind, std::string_view hit_name);
Rect draw_angle_column(ChromeDrawLists& lists, RowBuilder& b, scene::TextEditController* edit, double angle_deg,
                       std::string_view scope, std::string_view name, bool bind_edit = true);
Rect draw_create_color_swatch(ChromeDrawLists& lists, RowBuilder& b, const Rgb& color, std::string_view hit_kind,
                              std::string_view target);
struct LabelValueSpec {
  std::string_view key;
  std::string_view label;
  std::string_view value;
  std::string_view edit_kind;
  bool hot = false;
  double min_value_w = 48;
  std::string_view hit_kind = "line_edit_field";
  std::string_view hit_name{};
};
Rect line_label_value(ChromeDrawLists& lists, RowBuilder& b, const LabelValueSpec& spec);

// The open edit of this field, when there is one: its kind matches and its item name is empty or
// the given one (any item name when `any_item`).
scene::TextEditSession* field_edit(scene::TextEditController* edit, std::string_view edit_kind,
                                   std::string_view name, bool any_item = false);
// A boxed value with edit binding: while its edit is open it shows the live text on a hot box and
// holds the edit centred in the box; capture mode leaves the value out.
void draw_value_field(ChromeDrawLists& lists, RowBuilder& b, const Rect& box, scene::TextEditController* edit,
                      std::string_view edit_kind, std::string_view name, const std::string& value, bool bind_edit,
                      bool any_item = false);
// A target that opens an in-place edit of the text centred in the box, at the row size.
HitTarget& add_edit_hit(ChromeDrawLists& lists, const Rect& box, std::string_view kind, std::string_view name,
                        std::string_view edit_kind, std::string edit_text, bool bold = true);
// The 2 px accent outline around a focused box.
void draw_focus_outline(ChromeDrawLists& lists, const Rect& box);
// Centres an edited field's session in its box, so the typed text and caret stay where it was clicked.
void place_session_in_box(scene::TextEditSession& session, const Rect& box, double font_size, bool bold);

// ---- number formats ------------------------------------------------------------------------------

// Within 1e-6 of a whole number.
bool near_whole(double v);
std::string whole_text(double v);
// The whole number, else one decimal: 12, 12.5.
std::string fmt_num(double v);
std::string fmt_xy(double x, double y);
// The whole number, else up to six significant digits: 2.5, 0.125.
std::string fmt_short(double v);
std::string fmt_angle_deg(double a);
std::string fmt_line_short(const model::EditorObject& object);
// "RGB" and a label colour that reads on the fill.
std::pair<std::string, model::LayoutColor> rgb_cell_label(const Rgb& color);

}  // namespace morlo::chrome::detail

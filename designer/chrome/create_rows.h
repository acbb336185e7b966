// designer/chrome/create_rows.h — the rows of the Create Object panel: the Text and Under rows, the
// Line, Triangle and Rect style rows (shared with the selected-object rows), the Polygon, Grid,
// Rotate and Move rows, and the whole panel body drawn in one call. The rows only draw and register
// targets; what a press does belongs to the host.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "designer/chrome/chrome_records.h"
#include "designer/model/editor_model.h"
#include "designer/model/editor_settings.h"
#include "designer/scene/text_edit.h"

namespace morlo::chrome {

inline constexpr std::array<std::string_view, 8> CREATE_2D_TOOLS = {"textbox",  "line", "triangle", "rectangle",
                                                                    "polygon", "grid", "rotate",   "move"};
// The font cycle's one font when no imported font is installed.
inline constexpr std::array<std::string_view, 1> CREATE_FONT_CHOICES = {"cinzel"};

}  // namespace morlo::chrome

namespace morlo::chrome::detail {

using Point = std::array<double, 2>;

// The font ids of the Text row's font cycle; the first answer stays for the process.
const std::vector<std::string>& font_choices();
void reset_font_choices();

struct TextRowSpec {
  int row_index = 0;
  bool type_hot = false;
  std::string_view text{};
  std::string_view font_type{};
  double font_size = 40;
  bool bold = false;
  bool underlined = false;
  bool border = false;
  Rgb color{0, 0, 0};
  std::string_view scope = "create";
  std::string_view object_name{};
  double corner_radius = 0;
  std::string_view font_effect = "none";
  int text_layers = 1;
  std::optional<Point> center{};
  double box_width = 0;
  double box_height = 0;
  double border_width = 1;
  std::string_view color_focus{};
  double angle_deg = 0;
};
void draw_textbox_style_row(ChromeDrawLists& lists, scene::TextEditController* edit, const TextRowSpec& spec);
void draw_create_textbox_row(ChromeDrawLists& lists, const model::EditorSettings& settings,
                             scene::TextEditController* edit, bool tool_selected = false, int row_index = 1,
                             std::string_view color_focus = {});

struct UnderRowSpec {
  int row_index = 1;
  std::string_view scope = "create";
  std::string_view object_name{};
  bool enabled = false;
  double width = 2;
  double offset = 0;
  double corner_radius = 0;
  int layers = 1;
  std::optional<ColorSpec> color{};
  std::string_view color_focus{};
};
void draw_underline_style_row(ChromeDrawLists& lists, const UnderRowSpec& spec);

// The values of a Line, Triangle or Rect row, in either scope.
struct ShapeRowSpec {
  int row_index = 2;
  bool type_hot = false;
  bool selectable_tool = true;
  std::string_view scope = "create";
  double corner_radius = 0;
  std::string_view object_name{};
  std::optional<Point> center{};
  double angle_deg = 0;
  std::string_view color_focus{};
  Rgb color{0, 0, 0};
  double thickness = 2;                 // line
  std::array<double, 4> ends{100, 100, 200, 100};  // line x0, y0, x1, y1
  bool fill = true;                     // triangle, rect
  double width = 2;
  int layers = 1;
};
void draw_line_style_row(ChromeDrawLists& lists, scene::TextEditController* edit, const ShapeRowSpec& spec);
void draw_triangle_style_row(ChromeDrawLists& lists, scene::TextEditController* edit, const ShapeRowSpec& spec);
void draw_rectangle_style_row(ChromeDrawLists& lists, scene::TextEditController* edit, const ShapeRowSpec& spec);

void draw_create_line_row(ChromeDrawLists& lists, const ChromeState& state, const model::EditorSettings& settings,
                          scene::TextEditController* edit, int row_index = 2);
void draw_create_triangle_row(ChromeDrawLists& lists, const ChromeState& state, const model::EditorSettings& settings,
                              scene::TextEditController* edit, int row_index = 3);
void draw_create_rectangle_row(ChromeDrawLists& lists, const ChromeState& state, const model::EditorSettings& settings,
                               scene::TextEditController* edit, int row_index = 4);
void draw_create_polygon_row(ChromeDrawLists& lists, const ChromeState& state, const model::EditorSettings& settings,
                             scene::TextEditController* edit, int row_index = 5);
void draw_create_grid_row(ChromeDrawLists& lists, const ChromeState& state, const model::EditorSettings& settings,
                          scene::TextEditController* edit, int row_index = 6);
void draw_create_rotate_row(ChromeDrawLists& lists, const ChromeState& state, const model::EditorSettings& settings,
                            scene::TextEditController* edit, int row_index = 7);
void draw_create_move_row(ChromeDrawLists& lists, const ChromeState& state, const model::EditorSettings& settings,
                          scene::TextEditController* edit, int row_index = 8);

// The create-scope values the rows show, with every "missing or zero" default applied.
double create_rotate_amount(const model::EditorSettings& settings);
struct MoveSteps {
  double up = 5, down = 5, left = 5, right = 5;
};
MoveSteps create_move_steps(const model::EditorSettings& settings);
int create_poly_layers(const model::EditorSettings& settings);
// An optional session-only value: absent or zero gives the fallback.
double optional_or(const std::optional<double>& v, double fallback);

// The whole body of the Create Object panel: headers, the nine create rows, then the selection's rows
// from row 9. Normalises the settings' underline colours to their layer count.
void draw_create_2d_tools(ChromeDrawLists& lists, const ChromeState& state, model::EditorSettings& settings,
                          scene::TextEditController* edit, model::EditorModel* model);

}  // namespace morlo::chrome::detail

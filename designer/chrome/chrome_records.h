// designer/chrome/chrome_records.h — the designer chrome's live state, the record makers every chrome
// drawer builds its entries with, the process-wide capture flag, and the two small services a host
// needs around a frame: which target a press lands on and handing the lists to a renderer.
//
// The chrome keeps no drawing state between calls: a frame is rebuilt whole from ChromeState into a
// fresh ChromeDrawLists, which the host then owns.
#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/color_spec.h"
#include "common/json.h"
#include "designer/model/editor_layout.h"
#include "designer/model/records.h"
#include "designer/scene/chrome_draw_lists.h"
#include "shared_engine/draw_api.h"

namespace morlo::chrome {

using scene::ChromeDrawLists;
using scene::ChromeText;
using scene::HitTarget;
using model::Rect;
using Rgb = ::morlo::Rgb;
using Rgb255 = std::array<int, 3>;

// Feedback of a bottom-list reorder drag: the list, the dragged row and the row under the pointer.
struct ListDragVisual {
  std::string kind{};
  int from_index = 0;
  int hover_index = 0;
};

// The live state of the editor frame, owned by the host for the life of the editor window. Frame
// building writes only the three per-section scroll lists; everything else is the host's.
struct ChromeState {
  bool mode_2d = true;
  bool dirty = true;
  std::optional<std::string> selected_tool{};
  std::optional<std::array<double, 2>> line_place_start{};
  std::vector<std::array<double, 2>> triangle_place_pts{};
  std::optional<std::array<double, 2>> rect_place_start{};
  bool rect_geom_open = false;
  int rect_geom_field = -1;
  std::string rect_geom_target = "create";
  Json rect_geom_draft = Json::object();
  Json rect_geom_backup = Json::object();
  bool extra_geom_open = false;
  std::string extra_geom_kind{};
  std::string extra_geom_target = "create";
  std::string extra_geom_name{};
  int extra_geom_field = -1;
  Json extra_geom_draft = Json::object();
  Json extra_geom_backup = Json::object();
  std::string layer_modal_shape = "triangle";
  bool rgb_picker_open = false;
  int rgb_edit_index = -1;
  std::string rgb_edit_target = "textbox";
  Rgb255 rgb_draft = {30, 30, 36};
  int rgb_field = -1;
  bool rgb_fade_enabled = false;
  std::string rgb_fade_dir = "h";
  std::vector<Rgb255> rgb_fade_stops{};
  int rgb_fade_stop_i = 0;
  bool padding_picker_open = false;
  std::array<double, 4> pad_draft = {4.0, 4.0, 4.0, 4.0};  // top, bottom, left, right
  int pad_field = -1;
  std::string pad_target = "create";
  bool settings_open = false;
  int settings_field = -1;
  double settings_draft_line_select = 20.0;
  double settings_draft_corner_radius = 0.0;
  std::array<double, 3> settings_draft_scene_bg_255 = {140, 140, 148};
  std::string settings_draft_scene_bg_mode = "color";
  std::string settings_draft_scene_bg_texture{};
  std::optional<ColorSpec> settings_draft_scene_bg_color_spec{};
  bool edit_mode = true;
  std::string status_message{};
  std::vector<Json> clipboard{};
  bool tri_geom_open = false;
  int tri_geom_field = -1;
  std::string tri_geom_target = "create";
  Json tri_geom_draft = Json::object();
  Json tri_geom_backup = Json::object();
  std::vector<std::string> tri_geom_edit_order{};
  bool tri_rgb_open = false;
  std::string tri_rgb_target = "create";
  std::vector<ColorSpec> tri_rgb_draft{};
  std::vector<double> tri_rgb_gaps_draft{};
  int tri_rgb_focus = 0;
  std::vector<ColorSpec> tri_rgb_backup{};
  std::vector<double> tri_rgb_gaps_backup{};
  int selected_rgb_index = -1;
  std::string color_focus{};
  std::string var_bind_name{};
  int var_bind_value = 0;
  bool var_bind_mode_menu = false;
  bool var_bind_picking = false;
  std::string var_bind_mode{};
  std::set<std::string> multi_conditions{};
  std::set<std::string> multi_variables{};
  std::set<std::string> multi_objects{};
  std::set<std::string> multi_hitboxes{};
  std::set<int> multi_rgb{};
  std::set<int> multi_states{};
  std::optional<int> section_rename_mode{};
  std::optional<ListDragVisual> list_drag_visual{};
  bool games_modal_open = false;
  std::string active_game_name = "Default";
  bool shell_capture_mode = false;
  std::string games_new_name = "New Game";
  std::vector<double> section_scroll = std::vector<double>(model::NUM_BOTTOM_COLS, 0.0);
  std::vector<bool> section_can_scroll_up = std::vector<bool>(model::NUM_BOTTOM_COLS, false);
  std::vector<bool> section_can_scroll_down = std::vector<bool>(model::NUM_BOTTOM_COLS, false);
  bool chrome_dirty = true;
  bool scene_dirty = true;
  bool needs_present = true;

  void mark_dirty();
  void mark_chrome_dirty();
  void mark_scene_dirty();
  void clear_multi(bool keep_rgb = false);
  // Pads the three per-section lists to six entries and makes the first six scrolls whole and >= 0.
  void clamp_scrolls();
};

// While on, the Create Object panel draws its parameter boxes empty (the base image of the sprite
// interface); every target stays.
void set_shell_capture_empty(bool on);

// The last target whose rectangle holds the point, or null: later targets lie on top.
const HitTarget* hit_target_at(const ChromeDrawLists& lists, double x, double y);

// Which renderer pass the lists go to: a frame's base pass, or the overlay twins for a dialog's
// picture drawn over everything.
enum class ChromePass { Base, Overlay };

// Hands every entry to the renderer: background images first, then rectangles, lines, triangles,
// texts and images, each list in its own order.
void draw_chrome_lists(engine::DrawApi& api, const ChromeDrawLists& lists, ChromePass pass = ChromePass::Base);

namespace detail {

bool shell_empty();

engine::Color to_color(const model::LayoutColor& c);

// Layout colours and plain colours are the same RGB triple.
// A filled rectangle over r, and with `border` its outline in the border colour.
void panel(ChromeDrawLists& lists, const Rect& r, const model::LayoutColor& color, bool border = true);

// A top-left text entry.
void label(ChromeDrawLists& lists, std::string text, double x, double y, double size = 18.0,
           const model::LayoutColor& color = model::COL_TEXT, bool bold = false);
// A text entry centred in r.
void label_in_box(ChromeDrawLists& lists, std::string text, const Rect& r, double size = 15.0,
                  const model::LayoutColor& color = model::COL_TEXT, bool bold = true);

Rgb255 rgb01_to_255(const Rgb& c);
Rgb rgb255_to_01(const Rgb255& c);

HitTarget& add_hit(ChromeDrawLists& lists, const Rect& r, std::string_view kind, std::string_view name = {},
                   int index = 0);

}  // namespace detail

}  // namespace morlo::chrome

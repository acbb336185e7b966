// designer/scene/session.h — the designer's one record of live editing state: the armed tool and a
// placement under way, Edit or Play mode, the multi-selections, bottom-strip scroll and focus, the
// inline text edit and its caret, the drafts of the open dialog, every pointer gesture, Play-mode
// hover, a project switch waiting for the host and the dirty set. The scene pass reads a few of these
// fields and never writes any; the sprite library keeps the operations on the record.
//
// The record holds references into the project (object keys, names, row indices), never model
// objects: an object pointer would dangle after a delete or a game switch, so the two "object"
// fields hold the object's key and are resolved on each use.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/color_spec.h"
#include "designer/model/editor_model.h"
#include "designer/model/editor_settings.h"
#include "designer/model/geometry.h"
#include "designer/model/records.h"
#include "designer/scene/object_geometry.h"
#include "designer/scene/ordered_draft.h"
#include "designer/scene/resize_gizmo.h"

namespace morlo::scene {

// What an open text edit commits to when it names a textbox: one of these prefixes, then an object
// reference (a bare name, an ObjectKey or an ObjectRef).
inline constexpr std::string_view EDIT_TARGET_SCENE_TEXT = "scene_text:";
inline constexpr std::string_view EDIT_TARGET_SEL_TEXT = "sel:text:";

inline constexpr int SESSION_SECTION_COUNT = 11;  // columns of the bottom strip

// A game the host is to install in place of the open one.
struct PendingProject {
  std::shared_ptr<model::EditorModel> model;
  model::EditorSettings settings;
  std::string game_id;
  std::string name;
};

// One rotated object as it was at the press.
struct RotateSnapshot {
  PoseSnapshot pos;
  double rotation = 0.0;  // its absolute angle, degrees
};

// One row drawn in a bottom column; multi-column lists also give the row's x span.
struct ListRowEntry {
  int index = 0;
  double y0 = 0.0, y1 = 0.0;
  std::optional<double> x0, x1;
  bool operator==(const ListRowEntry&) const = default;
};

using Rgb255 = std::array<int, 3>;

struct Session {
  std::optional<std::string> selected_tool;
  bool edit_mode = true;  // false in the Play-mode preview
  bool hide_assign_mode = false;
  bool move_arrows_enabled = false;
  std::string play_hover_hitbox;
  std::optional<model::Point2> line_place_start;
  std::vector<model::Point2> triangle_place_pts;
  std::optional<model::Point2> rect_place_start;
  std::optional<model::Point2> list_place_start;
  double cursor_x = 0.0;
  double cursor_y = 0.0;
  std::set<std::string> multi_objects;  // object references of the multi-selection
  std::set<int> multi_states;
  std::set<std::string> multi_conditions;
  std::set<std::string> multi_variables;
  std::set<std::string> multi_hitboxes;
  std::set<int> multi_rgb;
  int selected_rgb_index = -1;
  int selected_num_index = -1;
  std::string number_focus;
  std::array<int, SESSION_SECTION_COUNT> section_scroll{};
  int selected_game = -1;
  std::set<int> multi_games;
  std::optional<PendingProject> pending_project;
  bool drag_active = false;
  bool drag_moved = false;
  model::Point2 drag_start;
  std::map<std::string, PoseSnapshot, std::less<>> drag_origins;
  std::string pending_deselect_key;
  bool rotate_active = false;  // a rotate drag is under way
  bool rotate_moved = false;
  std::string rotate_name;
  double rotate_cx = 0.0;
  double rotate_cy = 0.0;
  double rotate_start_mouse_ang = 0.0;
  std::map<std::string, RotateSnapshot, std::less<>> rotate_snapshots;
  bool resize_active = false;
  bool resize_moved = false;
  std::string resize_name;
  int resize_corner = 0;
  std::map<std::string, SizeSnapshot, std::less<>> resize_snapshots;
  bool marquee_active = false;
  model::Point2 marquee_start;
  model::Point2 marquee_end;
  bool marquee_additive = false;
  double last_scene_click_t = 0.0;
  std::string last_scene_click_name;
  double last_list_click_t = 0.0;
  std::string last_list_click_id;
  bool editing_text = false;   // an inline text edit is open
  std::string edit_target;     // what the open edit commits to
  std::string edit_buffer;     // the text typed so far
  long long edit_caret = 0;    // caret index into the buffer, in code points
  bool caret_visible = true;   // the blink phase, driven by the designer's host
  double caret_blink_t = 0.0;
  int selected_state = -1;
  bool section_rename_mode = false;
  std::optional<std::string> modal;
  std::string modal_kind;
  std::string modal_title;
  std::string modal_field_focus;
  OrderedDraft points_draft;  // in the order it was filled in, which is the order the dialog shows
  int layers_draft = 1;
  std::vector<ColorSpec> layers_colors_draft;
  std::vector<double> layers_gaps_draft;
  std::vector<ColorSpec> layers_colors_backup;
  std::vector<double> layers_gaps_backup;
  int layers_focus = 0;
  std::string layers_shape = "triangle";
  Rgb255 rgb_draft{0, 0, 0};
  std::string rgb_target;
  std::string color_focus;
  bool rgb_fade_enabled = false;
  std::string rgb_fade_dir = "h";
  std::vector<Rgb255> rgb_fade_stops;
  int rgb_fade_stop_i = 0;
  double last_rgb_click_t = 0.0;
  std::string last_rgb_click_id;
  std::vector<Json> clipboard;
  std::string clipboard_kind = "objects";
  std::string last_list_focus;
  bool paste_at_cursor = false;
  bool hitbox_footer_open = false;
  bool hitbox_action_mode = false;
  std::string hitbox_action_target;
  std::optional<std::string> hitbox_action_target_obj;  // the object's key, resolved on each use
  std::string hitbox_action_event = "click";
  bool hitbox_state_picking = false;
  std::string link_state_name;
  std::string link_cond_mode = "on";
  std::string cond_pick_anchor;
  std::string link_var_name;
  int link_var_value = 1;
  std::optional<model::HoverUndoSnapshot> play_hover_undo;
  std::set<std::string> play_hover_set;
  int hitbox_actions_scroll = 0;
  std::vector<model::HitboxAction> hitbox_actions_draft;
  std::vector<std::string> texture_browser_paths;
  int texture_browser_scroll = 0;
  std::string texture_browser_purpose = "background";
  int settings_field = -1;
  double settings_draft_line_select = 20.0;
  double settings_draft_corner_radius = 0.0;
  std::array<double, 3> settings_draft_scene_bg_255{140.0, 140.0, 148.0};
  std::string settings_draft_scene_bg_mode = "color";
  std::string settings_draft_scene_bg_texture;
  std::optional<ColorSpec> settings_draft_scene_bg_color_spec;
  bool list_drag_pending = false;
  bool list_drag_active = false;
  int list_drag_col = -1;
  std::string list_drag_kind;
  std::string list_drag_obj_kind;
  int list_drag_from = -1;
  int list_drag_hover = -1;
  model::Point2 list_drag_start_xy;
  std::map<int, std::vector<ListRowEntry>> list_row_layout;
  std::set<std::string> dirty;
  bool need_render = true;
  double resize_ui_ratio = 1.0;
  int resize_ui_ratio_a = 1;
  int resize_ui_ratio_b = 1;
  double resize_ui_snap_step = 5.0;
  std::optional<std::string> play_list_scroll_obj;  // the list's key, resolved on each use
  double play_list_scroll_grab = 0.0;
  bool play_list_scroll_dragging = false;
};

// The reference after a textbox prefix of edit_target, or empty when the target names no textbox.
std::string_view textbox_edit_reference(std::string_view edit_target);
// Whether the target names a textbox by either prefix.
bool edit_target_names_textbox(std::string_view edit_target);

}  // namespace morlo::scene

// designer/sprites/hitboxes.h — the one ordered list of click boxes of the sprite interface and the
// vocabulary of hit kinds that the drawers and the press router share. The box added last lies on
// top; a region that redraws removes the kinds it owns and adds its boxes again at the end.
#pragma once

#include <array>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morlo::sprites {

// Holds the clickable areas of the interface as plain rectangles in one vector, where the position
// in the vector is the only record of what covers what. Drawers add a box with a kind that says
// what was pressed and an id that says which one, and a lookup returns the topmost match. Kinds
// are compared by text, and the two kind arrays name the boxes a region clears before it redraws.
// MODAL_KINDS also decides which boxes restack_for_modal treats as the dialog's, so a new dialog
// kind must be listed there.
struct HitBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // design coordinates; the right and bottom edges excluded
  // An owned copy, like the two strings below, so a box stays valid after the caller's temporary
  // text, such as a std::to_string result, is gone.
  std::string kind{};
  // Read together with the kind: an index as text such as "3", the word "all" for a shared gap or
  // channel field, or a fixed word where the kind has a single target.
  std::string id{};
  std::string data{};  // the steppers' "+" or "-"

  // Half-open, so two boxes that share an edge never both claim it: 0..10 takes x = 9.9 and leaves
  // x = 10 to its neighbour at 10..20. A box with no width or height, or with swapped corners,
  // contains nothing.
  bool contains(double x, double y) const { return x0 <= x && x < x1 && y0 <= y && y < y1; }
};

class HitList {
 public:
  // Reordered directly by restack_for_modal, so an index into it is not a lasting name for a box.
  std::vector<HitBox> boxes;  // oldest first

  // Appends without looking for duplicates or overlaps, so a region that redraws without first
  // removing its kinds leaves its old boxes underneath the new ones.
  void add(double x0, double y0, double x1, double y1, std::string_view kind, std::string_view id = {},
           std::string_view data = {});
  // Drops every box of one of the kinds; the others keep their order.
  void remove_kinds(std::span<const std::string_view> kinds);
  // Lets callers write the kinds in braces. The span only borrows the list's array, which lives
  // until the call is over; that is long enough because the span overload keeps nothing.
  void remove_kinds(std::initializer_list<std::string_view> kinds) {
    remove_kinds(std::span<const std::string_view>(kinds.begin(), kinds.size()));
  }
  void clear() { boxes.clear(); }
  // The last added box that contains the point, or null.
  const HitBox* hit(double x, double y) const;
};

namespace hit_kind {

// Top bar, Create panel and number bank (registered by the host).
inline constexpr std::string_view TOGGLE_EDIT_MODE = "toggle_edit_mode";
inline constexpr std::string_view SET_MODE = "set_mode";
inline constexpr std::string_view PASTE_AT_CURSOR = "paste_at_cursor";
inline constexpr std::string_view OPEN_SETTINGS = "open_settings";
inline constexpr std::string_view EXPORT_GAME = "export_game";
inline constexpr std::string_view CREATE_TOOL = "create_tool";
inline constexpr std::string_view CREATE_FILL = "create_fill";
inline constexpr std::string_view CREATE_STEP = "create_step";
inline constexpr std::string_view CREATE_ACTION = "create_action";
inline constexpr std::string_view CREATE_TOGGLE = "create_toggle";
inline constexpr std::string_view CREATE_RGB = "create_rgb";
inline constexpr std::string_view CREATE_POINTS = "create_points";
inline constexpr std::string_view CREATE_LAYERS = "create_layers";
inline constexpr std::string_view CREATE_PARAM = "create_param";
inline constexpr std::string_view NUM_BANK = "num_bank";

// Bottom strip.
inline constexpr std::string_view LIST_ROW = "list_row";
inline constexpr std::string_view LIST_RENAME = "list_rename";
inline constexpr std::string_view CHECK_HITBOX = "check_hitbox";
inline constexpr std::string_view SECTION_ADD = "section_add";
inline constexpr std::string_view SECTION_DEL = "section_del";
inline constexpr std::string_view SECTION_EDIT = "section_edit";
inline constexpr std::string_view SECTION_BACK = "section_back";
// The id matters for stacking: restack_for_modal lifts only the arrows with id "10" above an open
// dialog and leaves the others below it.
inline constexpr std::string_view SECTION_SCROLL_UP = "section_scroll_up";
inline constexpr std::string_view SECTION_SCROLL_DOWN = "section_scroll_down";
inline constexpr std::string_view HIDE_ASSIGN = "hide_assign";
// Placed above an open dialog's boxes by restack_for_modal, whatever its id, so a swatch wins over
// the dialog's backdrop.
inline constexpr std::string_view RGB_SWATCH = "rgb_swatch";
inline constexpr std::string_view CONDITION_CHECK = "condition_check";
inline constexpr std::string_view STATE_PATH = "state_path";
inline constexpr std::string_view HITBOX_ACTION = "hitbox_action";
inline constexpr std::string_view HITBOX_ACTION_OPEN = "hitbox_action_open";
inline constexpr std::string_view HITBOX_ACTION_DONE = "hitbox_action_done";
inline constexpr std::string_view HITBOX_ACTION_CANCEL = "hitbox_action_cancel";
inline constexpr std::string_view HITBOX_ACTIONS_LIST = "hitbox_actions_list";
inline constexpr std::string_view STATE_SET = "state_set";
inline constexpr std::string_view STATE_CHANGE = "state_change";
inline constexpr std::string_view COND_SET = "cond_set";
inline constexpr std::string_view COND_MODE = "cond_mode";
inline constexpr std::string_view VAR_VALUE = "var_value";
inline constexpr std::string_view VAR_VALUE_ADD = "var_value_add";
inline constexpr std::string_view VAR_VALUE_DEL = "var_value_del";
inline constexpr std::string_view VAR_SET = "var_set";

// Dialogs.
inline constexpr std::string_view MODAL_OK = "modal_ok";
// In the RGB Values dialog both the Cancel button and the close box use this kind with id "rgb",
// so kind and id do not tell the two apart.
inline constexpr std::string_view MODAL_CANCEL = "modal_cancel";
inline constexpr std::string_view MODAL_FIELD = "modal_field";
inline constexpr std::string_view MODAL_STEP = "modal_step";
inline constexpr std::string_view MODAL_RGB_CH = "modal_rgb_ch";
inline constexpr std::string_view RGB_PICKER_OK = "rgb_picker_ok";
inline constexpr std::string_view RGB_PICKER_CANCEL = "rgb_picker_cancel";
inline constexpr std::string_view RGB_PICKER_CLOSE = "rgb_picker_close";
// Added before the dialog's other boxes and over the whole design area, so it answers where none
// of them lies and keeps the press from reaching the regions underneath.
inline constexpr std::string_view RGB_PICKER_BACKDROP = "rgb_picker_backdrop";
// The id is the channel, "0" to "2", or "all" for the field that stands for the three together.
inline constexpr std::string_view RGB_FIELD = "rgb_field";
inline constexpr std::string_view RGB_HS_PLANE = "rgb_hs_plane";
inline constexpr std::string_view RGB_V_STRIP = "rgb_v_strip";
inline constexpr std::string_view RGB_FADE_SOLID = "rgb_fade_solid";
inline constexpr std::string_view RGB_FADE_ENABLE = "rgb_fade_enable";
// The id is the direction's own key from FADE_DIRECTIONS, not an index.
inline constexpr std::string_view RGB_FADE_DIR = "rgb_fade_dir";
// The id is the stop's position in the list, counted from "0".
inline constexpr std::string_view RGB_FADE_STOP = "rgb_fade_stop";
inline constexpr std::string_view RGB_FADE_STOP_ADD = "rgb_fade_stop_add";
// Registered even with a single stop, when the button merely loses its accent colour, so a press
// can also arrive then.
inline constexpr std::string_view RGB_FADE_STOP_DEL = "rgb_fade_stop_del";
inline constexpr std::string_view RGB_STORE_BACKGROUND = "rgb_store_background";
inline constexpr std::string_view LAYERS_BACKDROP = "layers_backdrop";
// Present at every count, 1 included, so a press can ask for fewer layers than the dialog ever
// shows.
inline constexpr std::string_view LAYERS_COUNT_DEC = "layers_count_dec";
inline constexpr std::string_view LAYERS_COUNT_INC = "layers_count_inc";
// The id is the layer's row index as text.
inline constexpr std::string_view LAYERS_SWATCH = "layers_swatch";
// The id is the gap's index, one less than that of the row showing it, or "all" for the shared
// field below the rows.
inline constexpr std::string_view LAYERS_GAP_FIELD = "layers_gap_field";
inline constexpr std::string_view LAYERS_OK = "layers_ok";
inline constexpr std::string_view LAYERS_CANCEL = "layers_cancel";
inline constexpr std::string_view LAYERS_CLOSE = "layers_close";
inline constexpr std::string_view HA_BACKDROP = "ha_backdrop";
// Two boxes carry it, the corner X and the Close button at the bottom, both with id "close".
inline constexpr std::string_view HA_CLOSE = "ha_close";
// The id is the action's index in the whole draft list, not its row on screen: scrolled by 3, the
// top row's button carries "3".
inline constexpr std::string_view HA_DEL = "ha_del";
// Exists only while rows are hidden above the visible ones; HA_SCROLL_DOWN likewise needs rows
// hidden below.
inline constexpr std::string_view HA_SCROLL_UP = "ha_scroll_up";
inline constexpr std::string_view HA_SCROLL_DOWN = "ha_scroll_down";
inline constexpr std::string_view TEX_BACKDROP = "tex_backdrop";
inline constexpr std::string_view TEX_CLOSE = "tex_close";
inline constexpr std::string_view TEX_NONE = "tex_none";
inline constexpr std::string_view TEX_PICK = "tex_pick";
inline constexpr std::string_view TEX_SCROLL_UP = "tex_scroll_up";
inline constexpr std::string_view TEX_SCROLL_DOWN = "tex_scroll_down";
inline constexpr std::string_view SETTINGS_BACKDROP = "settings_backdrop";
inline constexpr std::string_view SETTINGS_OK = "settings_ok";
inline constexpr std::string_view SETTINGS_CANCEL = "settings_cancel";
inline constexpr std::string_view SETTINGS_CLOSE = "settings_close";
inline constexpr std::string_view SETTINGS_FIELD = "settings_field";
inline constexpr std::string_view SETTINGS_BG_SWATCH = "settings_bg_swatch";
inline constexpr std::string_view SETTINGS_BG_OPEN_RGB = "settings_bg_open_rgb";
inline constexpr std::string_view SETTINGS_BG_MODE_COLOR = "settings_bg_mode_color";
inline constexpr std::string_view SETTINGS_BG_MODE_TEXTURE = "settings_bg_mode_texture";
inline constexpr std::string_view SETTINGS_BG_TEXTURE_FIELD = "settings_bg_texture_field";
inline constexpr std::string_view SETTINGS_BG_TEXTURE_BROWSE = "settings_bg_texture_browse";
inline constexpr std::string_view SETTINGS_BG_TEXTURE_CLEAR = "settings_bg_texture_clear";

// Scene and selected-object rows (registered by the host).
inline constexpr std::string_view SCENE_OBJ = "scene_obj";
inline constexpr std::string_view SCENE_EMPTY = "scene_empty";
inline constexpr std::string_view BIND_OBJECTS = "bind_objects";
inline constexpr std::string_view UNBIND_OBJECTS = "unbind_objects";
inline constexpr std::string_view SEL_DELETE = "sel_delete";
inline constexpr std::string_view SEL_STEP = "sel_step";
inline constexpr std::string_view SEL_POINTS = "sel_points";
inline constexpr std::string_view SEL_BORDER_POINTS = "sel_border_points";
inline constexpr std::string_view SEL_FIELD = "sel_field";
inline constexpr std::string_view SEL_PARAM = "sel_param";

}  // namespace hit_kind

// The kinds the bottom strip removes before it redraws (two of them only the host adds).
inline constexpr std::array<std::string_view, 25> BOTTOM_STRIP_KINDS = {
    hit_kind::LIST_ROW,          hit_kind::LIST_RENAME,          hit_kind::CHECK_HITBOX,
    hit_kind::SECTION_ADD,       hit_kind::SECTION_DEL,          hit_kind::SECTION_EDIT,
    hit_kind::SECTION_BACK,      hit_kind::SECTION_SCROLL_UP,    hit_kind::SECTION_SCROLL_DOWN,
    hit_kind::HIDE_ASSIGN,       hit_kind::RGB_SWATCH,           hit_kind::CONDITION_CHECK,
    hit_kind::STATE_PATH,        hit_kind::HITBOX_ACTION,        hit_kind::HITBOX_ACTION_OPEN,
    hit_kind::HITBOX_ACTION_DONE, hit_kind::HITBOX_ACTION_CANCEL, hit_kind::STATE_SET,
    hit_kind::STATE_CHANGE,      hit_kind::COND_SET,             hit_kind::COND_MODE,
    hit_kind::VAR_VALUE,         hit_kind::VAR_VALUE_ADD,        hit_kind::VAR_VALUE_DEL,
    hit_kind::VAR_SET,
};

// The kinds the modal layer removes before it redraws (a few of them only the host adds).
inline constexpr std::array<std::string_view, 50> MODAL_KINDS = {
    hit_kind::MODAL_OK,
    hit_kind::MODAL_CANCEL,
    hit_kind::MODAL_FIELD,
    hit_kind::MODAL_STEP,
    hit_kind::MODAL_RGB_CH,
    hit_kind::RGB_PICKER_OK,
    hit_kind::RGB_PICKER_CANCEL,
    hit_kind::RGB_PICKER_CLOSE,
    hit_kind::RGB_PICKER_BACKDROP,
    hit_kind::RGB_FIELD,
    hit_kind::RGB_HS_PLANE,
    hit_kind::RGB_V_STRIP,
    hit_kind::RGB_FADE_SOLID,
    hit_kind::RGB_FADE_ENABLE,
    hit_kind::RGB_FADE_DIR,
    hit_kind::RGB_FADE_STOP,
    hit_kind::RGB_FADE_STOP_ADD,
    hit_kind::RGB_FADE_STOP_DEL,
    hit_kind::RGB_STORE_BACKGROUND,
    hit_kind::LAYERS_BACKDROP,
    hit_kind::LAYERS_COUNT_DEC,
    hit_kind::LAYERS_COUNT_INC,
    hit_kind::LAYERS_SWATCH,
    hit_kind::LAYERS_GAP_FIELD,
    hit_kind::LAYERS_OK,
    hit_kind::LAYERS_CANCEL,
    hit_kind::LAYERS_CLOSE,
    hit_kind::HA_BACKDROP,
    hit_kind::HA_CLOSE,
    hit_kind::HA_DEL,
    hit_kind::HA_SCROLL_UP,
    hit_kind::HA_SCROLL_DOWN,
    hit_kind::TEX_BACKDROP,
    hit_kind::TEX_CLOSE,
    hit_kind::TEX_NONE,
    hit_kind::TEX_PICK,
    hit_kind::TEX_SCROLL_UP,
    hit_kind::TEX_SCROLL_DOWN,
    hit_kind::SETTINGS_BACKDROP,
    hit_kind::SETTINGS_OK,
    hit_kind::SETTINGS_CANCEL,
    hit_kind::SETTINGS_CLOSE,
    hit_kind::SETTINGS_FIELD,
    hit_kind::SETTINGS_BG_SWATCH,
    hit_kind::SETTINGS_BG_OPEN_RGB,
    hit_kind::SETTINGS_BG_MODE_COLOR,
    hit_kind::SETTINGS_BG_MODE_TEXTURE,
    hit_kind::SETTINGS_BG_TEXTURE_FIELD,
    hit_kind::SETTINGS_BG_TEXTURE_BROWSE,
    hit_kind::SETTINGS_BG_TEXTURE_CLEAR,
};

// The stacking while a dialog is open, the same whichever region was redrawn last: the other
// regions' boxes, then the dialog's, then the RGBs column's swatches and arrows, which stay drawn
// over the dialog's backdrop and answer while it is open. Each group keeps its own order.
void restack_for_modal(HitList& hits);

}  // namespace morlo::sprites

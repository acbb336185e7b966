// designer/model/records.h — the vocabulary of a designed-UI project: states with their conditions,
// variables and objects, the one flat object record shared by all seven kinds, and the two text forms
// that name an object from outside its state (ObjectKey and ObjectRef).
//
// The object record's fields are declared once, in MORLO_EDITOR_OBJECT_FIELDS, so that the project
// reader and writer, the clone path and the tests walk the same list in the same order instead of
// keeping copies of it.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/color_spec.h"
#include "common/json.h"

namespace morlo::model {

// ---- object kinds -------------------------------------------------------------------------------

inline constexpr std::string_view KIND_GENERIC = "generic";
inline constexpr std::string_view KIND_TEXTBOX = "textbox";
inline constexpr std::string_view KIND_LINE = "line";
inline constexpr std::string_view KIND_TRIANGLE = "triangle";
inline constexpr std::string_view KIND_RECTANGLE = "rectangle";
inline constexpr std::string_view KIND_LIST = "list";
inline constexpr std::string_view KIND_TEXTURE = "texture";

inline constexpr std::array<std::string_view, 7> ALL_KINDS = {
    KIND_GENERIC, KIND_TEXTBOX, KIND_LINE, KIND_TRIANGLE, KIND_RECTANGLE, KIND_LIST, KIND_TEXTURE};

// True for one of the seven kind values, compared exactly.
bool is_object_kind(std::string_view text);

inline constexpr std::string_view LINE_MODE_ENDPOINTS = "endpoints";
inline constexpr std::string_view LINE_MODE_POLAR = "polar";

// The most colour layers a text, underline, triangle or rectangle may have: what the create tools
// offer, and what every layer count read from a file is held to (each layer costs a colour entry and
// a drawing pass).
inline constexpr int MAX_LAYER_COUNT = 12;

inline constexpr double DEFAULT_TRI_LAYER_GAP = 20.0;
inline constexpr double DEFAULT_RECT_LAYER_GAP = 20.0;
inline constexpr double DEFAULT_TEXT_LAYER_GAP = 4.0;
inline constexpr double DEFAULT_UNDERLINE_LAYER_GAP = 1.0;

// The unit separator between kind and name in an ObjectKey.
inline constexpr std::string_view OBJECT_KEY_SEP = "\x1f";

// ---- field types --------------------------------------------------------------------------------
// Named so that the field table below reads as a table and so that visitors can tell the field
// families apart by type alone.

using Rgb = ::morlo::Rgb;                                // a plain colour, components 0..1
using TextList = std::vector<std::string>;               // condition names, column texts
using TextRows = std::vector<std::vector<std::string>>;  // list rows, each a sequence of cells
using RealList = std::vector<double>;                    // layer gaps
using ColorList = std::vector<ColorSpec>;                // layer colours, outermost first
using OptionalColor = std::optional<ColorSpec>;          // absent: the main colour is solid

// One hitbox action: a small map from text keys to JSON values. Kept as JSON so that keys this code
// does not read survive a load and a save untouched; entries that are not maps are skipped wherever
// actions are read.
using HitboxAction = Json;
using ActionList = std::vector<HitboxAction>;

inline constexpr Rgb DEFAULT_OBJECT_COLOR = {0.1, 0.1, 0.12};
inline constexpr Rgb DEFAULT_LIST_BG_TITLE = {0.18, 0.18, 0.22};
inline constexpr Rgb DEFAULT_LIST_BG_HEADER = {0.22, 0.22, 0.26};
inline constexpr Rgb DEFAULT_LIST_BG_ROW_A = {0.2, 0.2, 0.22};
inline constexpr Rgb DEFAULT_LIST_BG_ROW_B = {0.15, 0.15, 0.17};
inline constexpr Rgb DEFAULT_LIST_FG_TITLE = {0.92, 0.92, 0.94};
inline constexpr Rgb DEFAULT_LIST_FG_HEADER = {0.75, 0.75, 0.8};
inline constexpr Rgb DEFAULT_LIST_FG_ROW = {0.92, 0.92, 0.94};
inline constexpr Rgb DEFAULT_LIST_BORDER_COLOR = {0.35, 0.35, 0.4};
inline constexpr Rgb DEFAULT_LIST_DIVIDER_COLOR = {0.0, 0.0, 0.0};
inline constexpr Rgb DEFAULT_LIST_BTN_BG = {0.55, 0.55, 0.58};
inline constexpr Rgb DEFAULT_LIST_BTN_TRI = {0.95, 0.95, 0.97};

// ---- the object field table ---------------------------------------------------------------------
// X(type, name, default) for every stored field of EditorObject, in declared order. Whole numbers
// that count or index are `int`; the gate value is `long long` because it is compared with variable
// values, which are stored integers of any size.

#define MORLO_EDITOR_OBJECT_FIELDS(X)                                                   \
  /* identity and behaviour */                                                          \
  X(std::string, name, std::string())                                                   \
  X(std::string, kind, std::string(::morlo::model::KIND_GENERIC))                        \
  X(bool, has_hitbox, false)                                                            \
  X(::morlo::model::ActionList, hitbox_actions, ::morlo::model::ActionList())           \
  X(bool, hitbox_defaults_seeded, false)                                                \
  X(::morlo::model::TextList, condition_tags, ::morlo::model::TextList())               \
  X(::morlo::model::TextList, hide_when_conditions, ::morlo::model::TextList())         \
  X(std::string, show_when_var, std::string())                                          \
  X(long long, show_when_equals, 1)                                                     \
  X(std::string, bind_group, std::string())                                             \
  /* pose and editing aids */                                                           \
  X(double, x, 500.0)                                                                   \
  X(double, y, 500.0)                                                                   \
  X(int, layer, 1)                                                                      \
  X(double, rotation, 0.0)                                                              \
  X(double, rot_handle_lx, 0.0)                                                         \
  X(double, rot_handle_ly, 0.0)                                                         \
  X(bool, rot_handle_set, false)                                                        \
  X(bool, resize_ratio_lock, false)                                                     \
  X(double, resize_ratio, 1.0)                                                          \
  X(bool, resize_snap_on, false)                                                        \
  X(double, resize_snap_step, 5.0)                                                      \
  X(double, corner_radius, 0.0)                                                         \
  X(::morlo::model::OptionalColor, color_spec, std::nullopt)                            \
  /* text */                                                                            \
  X(std::string, text, std::string("Text"))                                             \
  X(std::string, font_type, std::string("arial"))                                       \
  X(double, font_size, 28.0)                                                            \
  X(::morlo::model::Rgb, color, ::morlo::model::DEFAULT_OBJECT_COLOR)                   \
  X(bool, bold, false)                                                                  \
  X(bool, underlined, false)                                                            \
  X(bool, border, false)                                                                \
  X(double, border_width, 1.0)                                                          \
  X(double, underline_width, 2.0)                                                       \
  X(double, underline_offset, 0.0)                                                      \
  X(double, underline_corner_radius, 0.0)                                               \
  X(int, underline_layers, 1)                                                           \
  X(::morlo::model::ColorList, underline_layer_colors, ::morlo::model::ColorList())     \
  X(::morlo::model::RealList, underline_layer_gaps, ::morlo::model::RealList())         \
  X(std::string, font_effect, std::string("none"))                                      \
  X(double, transparency, 1.0)                                                          \
  X(int, text_layers, 1)                                                                \
  X(::morlo::model::ColorList, text_layer_colors, ::morlo::model::ColorList())          \
  X(::morlo::model::RealList, text_layer_gaps, ::morlo::model::RealList())              \
  X(double, pad_top, 20.0)                                                              \
  X(double, pad_bottom, 20.0)                                                           \
  X(double, pad_left, 20.0)                                                             \
  X(double, pad_right, 20.0)                                                            \
  X(double, box_width, 0.0)                                                             \
  X(double, box_height, 0.0)                                                            \
  /* line */                                                                            \
  X(double, x0, 100.0)                                                                  \
  X(double, y0, 100.0)                                                                  \
  X(double, x1, 200.0)                                                                  \
  X(double, y1, 100.0)                                                                  \
  X(double, line_width, 2.0)                                                            \
  X(double, line_angle, 0.0)                                                            \
  X(double, line_length, 100.0)                                                         \
  X(std::string, line_mode, std::string(::morlo::model::LINE_MODE_ENDPOINTS))            \
  /* triangle */                                                                        \
  X(double, tx0, 400.0)                                                                 \
  X(double, ty0, 500.0)                                                                 \
  X(double, tx1, 600.0)                                                                 \
  X(double, ty1, 500.0)                                                                 \
  X(double, tx2, 500.0)                                                                 \
  X(double, ty2, 350.0)                                                                 \
  X(double, tri_l1, 200.0)                                                              \
  X(double, tri_l2, 180.0)                                                              \
  X(double, tri_l3, 180.0)                                                              \
  X(double, tri_a1, 60.0)                                                               \
  X(double, tri_a2, 60.0)                                                               \
  X(double, tri_a3, 60.0)                                                               \
  X(bool, tri_fill, true)                                                               \
  X(double, tri_width, 2.0)                                                             \
  X(int, tri_layers, 1)                                                                 \
  X(::morlo::model::ColorList, tri_layer_colors, ::morlo::model::ColorList())           \
  X(::morlo::model::RealList, tri_layer_gaps, ::morlo::model::RealList())               \
  /* rectangle */                                                                       \
  X(double, rect_w, 100.0)                                                              \
  X(double, rect_h, 100.0)                                                              \
  X(double, rect_x0, 450.0)                                                             \
  X(double, rect_y0, 450.0)                                                             \
  X(double, rect_x1, 550.0)                                                             \
  X(double, rect_y1, 550.0)                                                             \
  X(bool, rect_fill, true)                                                              \
  X(double, rect_width, 2.0)                                                            \
  X(int, rect_layers, 1)                                                                \
  X(::morlo::model::ColorList, rect_layer_colors, ::morlo::model::ColorList())          \
  X(::morlo::model::RealList, rect_layer_gaps, ::morlo::model::RealList())              \
  /* texture */                                                                         \
  X(std::string, texture_path, std::string())                                           \
  /* list */                                                                            \
  X(std::string, list_type, std::string("friends"))                                     \
  X(std::string, list_title, std::string("Friends List"))                               \
  X(::morlo::model::TextList, list_columns, (::morlo::model::TextList{"Username", "Friend Code"})) \
  X(::morlo::model::TextRows, list_items, ::morlo::model::TextRows())                   \
  X(int, list_scroll, 0)                                                                \
  X(int, list_selected_row, -1)                                                         \
  X(int, list_rows, 12)                                                                 \
  X(bool, list_wrap, false)                                                             \
  X(bool, list_show_title, true)                                                        \
  X(bool, list_show_header, true)                                                       \
  X(bool, list_dropdown_open, false)                                                    \
  X(std::string, list_friends_mode, std::string("base"))                                \
  X(std::string, list_friends_query, std::string())                                     \
  X(bool, list_friends_query_focus, false)                                              \
  X(::morlo::model::TextRows, list_friends_base_items, ::morlo::model::TextRows())      \
  X(double, list_w, 480.0)                                                              \
  X(double, list_h, 560.0)                                                              \
  X(::morlo::model::Rgb, list_bg_title, ::morlo::model::DEFAULT_LIST_BG_TITLE)          \
  X(::morlo::model::Rgb, list_bg_header, ::morlo::model::DEFAULT_LIST_BG_HEADER)        \
  X(::morlo::model::Rgb, list_bg_row_a, ::morlo::model::DEFAULT_LIST_BG_ROW_A)          \
  X(::morlo::model::Rgb, list_bg_row_b, ::morlo::model::DEFAULT_LIST_BG_ROW_B)          \
  X(::morlo::model::Rgb, list_fg_title, ::morlo::model::DEFAULT_LIST_FG_TITLE)          \
  X(::morlo::model::Rgb, list_fg_header, ::morlo::model::DEFAULT_LIST_FG_HEADER)        \
  X(::morlo::model::Rgb, list_fg_row, ::morlo::model::DEFAULT_LIST_FG_ROW)              \
  X(::morlo::model::Rgb, list_border_color, ::morlo::model::DEFAULT_LIST_BORDER_COLOR)  \
  X(::morlo::model::Rgb, list_divider_color, ::morlo::model::DEFAULT_LIST_DIVIDER_COLOR) \
  X(double, list_border_width, 1.5)                                                     \
  X(bool, list_title_btn, false)                                                        \
  X(bool, list_btn_fill, true)                                                          \
  X(double, list_btn_width, 1.0)                                                        \
  X(double, list_btn_round, 0.0)                                                        \
  X(int, list_btn_layers, 1)                                                            \
  X(::morlo::model::ColorList, list_btn_layer_colors, ::morlo::model::ColorList())      \
  X(::morlo::model::RealList, list_btn_layer_gaps, ::morlo::model::RealList())          \
  X(bool, list_btn_tri_fill, true)                                                      \
  X(double, list_btn_tri_width, 1.0)                                                    \
  X(double, list_btn_tri_round, 0.0)                                                    \
  X(int, list_btn_tri_layers, 1)                                                        \
  X(::morlo::model::ColorList, list_btn_tri_layer_colors, ::morlo::model::ColorList())  \
  X(::morlo::model::RealList, list_btn_tri_layer_gaps, ::morlo::model::RealList())      \
  X(::morlo::model::Rgb, list_btn_bg, ::morlo::model::DEFAULT_LIST_BTN_BG)              \
  X(::morlo::model::Rgb, list_btn_tri, ::morlo::model::DEFAULT_LIST_BTN_TRI)

// Something another library hangs on a live object (a bake cache, say). Never saved.
struct RuntimeAttachment {
  virtual ~RuntimeAttachment() = default;
};

// One flat record for every kind. An aggregate, so a record is built with designated initialisers
// in field order: EditorObject{.name = "Back", .kind = std::string(KIND_RECTANGLE)}. Fields not given
// take the defaults of the table, and every list default is a fresh one per record.
struct EditorObject {
#define MORLO_DECLARE_OBJECT_FIELD(type, field, default_value) type field = default_value;
  MORLO_EDITOR_OBJECT_FIELDS(MORLO_DECLARE_OBJECT_FIELD)
#undef MORLO_DECLARE_OBJECT_FIELD

  // Run-time extras that other parts attach to a live object and that are never saved: plain values
  // (the resize gizmo's ratio parts, the friends lists' selection and status line, client marks) by
  // name, and owned attachments for anything richer.
  std::map<std::string, Json, std::less<>> extras = {};
  std::map<std::string, std::shared_ptr<RuntimeAttachment>, std::less<>> attachments = {};
};

// The number of stored fields, counted from the table.
inline constexpr size_t EDITOR_OBJECT_FIELD_COUNT = 0
#define MORLO_COUNT_OBJECT_FIELD(type, field, default_value) +1
    MORLO_EDITOR_OBJECT_FIELDS(MORLO_COUNT_OBJECT_FIELD)
#undef MORLO_COUNT_OBJECT_FIELD
    ;

// The stored field names, in declared order.
inline constexpr std::array<std::string_view, EDITOR_OBJECT_FIELD_COUNT> EDITOR_OBJECT_FIELD_NAMES = {
#define MORLO_NAME_OBJECT_FIELD(type, field, default_value) std::string_view(#field),
    MORLO_EDITOR_OBJECT_FIELDS(MORLO_NAME_OBJECT_FIELD)
#undef MORLO_NAME_OBJECT_FIELD
};

// Calls visit(name, member) for every stored field, in declared order. The member is passed by
// reference (const for a const object), so a reader overloads on the field's type and a writer reads
// it: visit_object_fields(o, [&](std::string_view name, const auto& value) { ... }).
template <class Object, class Visitor>
  requires std::is_same_v<std::remove_const_t<Object>, EditorObject>
void visit_object_fields(Object& object, Visitor&& visit) {
#define MORLO_VISIT_OBJECT_FIELD(type, field, default_value) visit(std::string_view(#field), object.field);
  MORLO_EDITOR_OBJECT_FIELDS(MORLO_VISIT_OBJECT_FIELD)
#undef MORLO_VISIT_OBJECT_FIELD
}

// ---- conditions, variables, states --------------------------------------------------------------

// A named on/off flag of one state.
struct EditorCondition {
  std::string name = {};
  bool active = false;
};

// A variable's binding to hitboxes: while the cursor is over a listed hitbox ("hover") or after a
// click on one ("click") the variable takes `value`, which is never 1. Hitboxes are bare names.
struct ValueControl {
  long long value = 0;
  std::string mode = "hover";
  TextList hitboxes = {};

  bool operator==(const ValueControl&) const = default;
};

// A named integer with its allowed values; 1 is the idle value.
struct EditorVariable {
  std::string name = {};
  long long value = 1;
  TextList condition_tags = {};
  std::vector<long long> values = {1};
  std::vector<ValueControl> value_controls = {};
};

using ObjectPtr = std::unique_ptr<EditorObject>;

// One node of the states forest. It owns its records; objects and child states are held by pointer so
// references to them stay valid while lists are reordered, and identity tells same-named records apart.
struct EditorState {
  EditorState() = default;
  EditorState(EditorState&&) = default;
  EditorState& operator=(EditorState&&) = default;
  ~EditorState();  // takes the subtree apart without recursion, so no depth can exhaust the stack

  std::string name = {};
  std::vector<EditorCondition> conditions = {};
  std::vector<EditorVariable> variables = {};
  std::vector<ObjectPtr> objects = {};  // drawing order: first drawn first, last on top
  std::vector<std::unique_ptr<EditorState>> children = {};
};

// Appends an object to a state and returns it (a convenience for building states in code).
EditorObject& append_object(EditorState& state, EditorObject object);
EditorState& append_child(std::vector<std::unique_ptr<EditorState>>& level, std::string name);

// Visits every state of a forest, roots first in order and each state before its children, with the
// child indices that lead to it from the roots; `visit(state, path)` returns false to end the walk.
// The walk keeps a stack of its own, so no depth of forest can exhaust the call stack. Returns false
// when a visit ended it.
template <class Visit>
bool walk_states(const std::vector<std::unique_ptr<EditorState>>& forest, Visit&& visit) {
  struct Level {
    const std::vector<std::unique_ptr<EditorState>>* states;
    size_t next;
  };
  std::vector<Level> open = {{&forest, 0}};
  std::vector<int> path;
  while (!open.empty()) {
    Level& level = open.back();
    if (level.next >= level.states->size()) {
      open.pop_back();
      if (!path.empty()) path.pop_back();  // the level was the children of the state last on the path
      continue;
    }
    EditorState& state = *(*level.states)[level.next];
    path.push_back(static_cast<int>(level.next));
    ++level.next;
    if (!visit(state, std::span<const int>(path))) return false;
    open.push_back({&state.children, 0});
  }
  return true;
}

// ---- keys ---------------------------------------------------------------------------------------

// kind + U+001F + name. An object without a kind gives an empty kind part.
std::string object_key(const EditorObject& object);
std::string object_key(std::string_view kind, std::string_view name);

// kind + "/" + name, the form used in list row ids and rename targets.
std::string object_ref(const EditorObject& object);

struct ParsedObjectKey {
  std::optional<std::string> kind = std::nullopt;  // absent: a bare name
  std::string name = {};

  bool operator==(const ParsedObjectKey&) const = default;
};

// Splits an ObjectKey, an ObjectRef or a bare name. A text with the separator splits at its first
// one (an empty kind part is absent); else a text whose part before the first "/" is a kind value
// splits there; anything else is a bare name as a whole.
ParsedObjectKey parse_object_key(std::string_view key);

// The same split as views into `key`, for callers that resolve many references a frame.
struct ObjectKeyView {
  std::optional<std::string_view> kind = std::nullopt;  // absent: a bare name
  std::string_view name = {};
};
ObjectKeyView parse_object_key_view(std::string_view key);

// Whether `reference` (a bare name, an ObjectKey or an ObjectRef) names this object: a bare name
// matches on the name alone, the two keyed forms on kind and name.
bool object_matches_reference(const EditorObject& object, std::string_view reference);

}  // namespace morlo::model

// designer/model/editor_model.h — the designed-UI document in memory: a forest of states and the path
// to the open one, conditions and every way of switching them, variables with their value controls,
// the visibility rules, hitbox actions and hover undo, the name allocator and the list reorders.
//
// Four operations can be replaced on one live instance (set_active_conditions, set_condition_mode,
// visible_objects, run_hitbox_actions). The model's own uses of them (closing conditions for an action,
// listing hitboxes) go through the instance's current entry, so a wrapper installed by the client sees
// them too. A replacement receives the model and reaches the version it replaced through the entry
// that replace_* hands back.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/json.h"
#include "designer/model/records.h"

namespace morlo::model {

// The names handed out so far per allocator kind, in the order the kinds were first used.
class NameCounters {
 public:
  NameCounters();  // "state", "condition", "variable", "object" and "textbox", all at 0

  long long get(std::string_view kind) const;  // 0 for a kind never used
  void set(std::string_view kind, long long value);
  const std::vector<std::pair<std::string, long long>>& entries() const { return entries_; }

 private:
  std::vector<std::pair<std::string, long long>> entries_;
};

// One row of all_states_flat(): the path from the roots, the state and its " > "-joined label.
struct FlatState {
  std::vector<int> path = {};
  EditorState* state = nullptr;
  std::string label = {};
};

// The names of the active conditions, as views into the current state's conditions. Valid until the
// conditions are next added, removed or renamed.
using ActiveNames = std::vector<std::string_view>;

// What snapshot_hover_undo() returns and restore_hover_undo() takes back: a map with `state_path`,
// `conditions` (name to flag), `variables` and `global_variables` (name to value).
using HoverUndoSnapshot = Json;

class EditorModel;

using SetActiveConditionsOp = std::function<void(EditorModel&, std::span<const std::string> names)>;
using SetConditionModeOp = std::function<bool(EditorModel&, std::string_view name, std::string_view mode)>;
using VisibleObjectsOp = std::function<std::vector<EditorObject*>(EditorModel&)>;
using RunHitboxActionsOp = std::function<bool(EditorModel&, EditorObject* object, std::string_view event)>;

class EditorModel {
 public:
  EditorModel();  // one root state "Main Menu", opened
  EditorModel(const EditorModel&) = delete;
  EditorModel& operator=(const EditorModel&) = delete;
  EditorModel(EditorModel&&) = default;
  EditorModel& operator=(EditorModel&&) = default;

  // ---- document fields (the project reader fills them) ----
  std::vector<std::unique_ptr<EditorState>> states;  // the roots of the forest
  std::vector<int> state_path = {0};                 // child indices down to the current state; empty: forest root
  int current_state_index = 0;                       // first index of the path, -1 at the forest root
  std::optional<std::string> selected_condition;
  std::optional<std::string> selected_variable;
  std::optional<std::string> selected_object;  // ObjectKey, or the text given when it named no object
  std::optional<std::string> selected_hitbox;
  std::vector<EditorVariable> global_variables;
  NameCounters counters;
  bool apply_var_gates = true;

  // ---- path and lookup ----
  bool at_forest_root() const { return state_path.empty(); }
  // The state at the stored path (the forest shell at the root); repairs a path past the forest.
  EditorState& current();
  void ensure_roots(bool create_if_empty = false);
  void ensure_has_state() { ensure_roots(true); }
  std::vector<int> clamp_path(std::span<const int> path) const;
  // Clamps the stored path first, then resolves `path` (the stored one when absent) after clamping it.
  EditorState& state_at(std::optional<std::span<const int>> path = std::nullopt);
  // The live rows of the States list: the roots at the forest root, else the current state's children.
  std::vector<std::unique_ptr<EditorState>>& listable_states();
  std::vector<FlatState> all_states_flat();
  std::vector<std::string> branch_names();
  std::string branch_label();

  // ---- moving between states (each clears the item selection) ----
  void add_state();
  bool go_back();
  void select_state_path(std::span<const int> path);
  void select_child_state(int index);
  void select_state(int index);
  std::optional<std::vector<int>> find_state_path_by_name(std::string_view name) const;

  // ---- editing states ----
  bool delete_current_state();
  bool delete_listable_state(int index);
  void rename_state(std::string_view new_name, std::optional<std::span<const int>> path = std::nullopt);
  void rename_child_state(int index, std::string_view new_name);
  bool reorder_listable_states(int from_i, int to_i);

  // ---- conditions of the current state ----
  std::vector<std::string> active_condition_names();
  void set_active_conditions(std::span<const std::string> names) { ops_.set_active_conditions(*this, names); }
  // "on"/"true"/"1" turn on, "off"/"false"/"0" turn off, anything else (empty included) flips.
  bool set_condition_mode(std::string_view name, std::string_view mode = {}) {
    return ops_.set_condition_mode(*this, name, mode);
  }
  bool disable_current_conditions();
  bool disable_object_owning_conditions(const EditorObject* object);
  void add_condition();
  void toggle_condition(std::string_view name);
  void select_condition(std::string_view name) { selected_condition = std::string(name); }
  bool delete_condition(std::optional<std::string_view> name = std::nullopt);
  int delete_conditions(std::span<const std::string> names);
  void rename_condition(std::string_view old_name, std::string_view new_name);
  bool reorder_conditions(int from_i, int to_i);

  // ---- tags and gate of new objects ----
  std::vector<std::string> tags_at_creation() { return active_condition_names(); }
  TextList& apply_creation_condition_tags(EditorObject& object);
  void apply_selected_var_gate(EditorObject& object);

  // ---- name allocator ----
  std::string unique_name(std::string_view kind, std::string_view prefix);
  std::vector<std::string> existing_names_for_kind(std::string_view kind);

  // ---- variables ----
  EditorVariable* get_variable(std::string_view name);
  static const std::vector<long long>& ensure_variable_values(EditorVariable& variable);
  static long long default_variable_value(EditorVariable* variable = nullptr);
  static std::vector<ValueControl>& normalize_value_controls(EditorVariable& variable);
  bool set_variable_value(std::string_view name, long long value);
  std::optional<long long> add_variable_value(std::string_view name, std::optional<long long> value = std::nullopt);
  bool remove_variable_value(std::string_view name, long long value);
  bool cycle_variable_value(std::string_view name, long long step = 1);
  void add_variable();
  void select_variable(std::string_view name) { selected_variable = std::string(name); }
  bool delete_variable(std::optional<std::string_view> name = std::nullopt);
  std::vector<EditorVariable*> visible_variables();
  void rename_variable(std::string_view old_name, std::string_view new_name);
  bool reorder_variables(int from_i, int to_i);

  // ---- value controls ----
  bool set_value_control(std::string_view var_name, long long value, std::string_view mode,
                         std::span<const std::string> hitboxes);
  bool toggle_hitbox_on_value_control(std::string_view var_name, long long value, std::string_view hitbox_name,
                                      std::optional<std::string_view> mode = std::nullopt);
  std::set<std::string> hitboxes_for_variable_value(std::string_view var_name, long long value);
  std::vector<std::string> objects_gated_to_variable_value(std::string_view var_name, long long value);
  bool apply_variable_hitbox_input(std::optional<std::string_view> under_hitbox, bool click = false);
  // Whether a bare name, ObjectKey or ObjectRef matches one of a list of bare hitbox names.
  static bool hitbox_name_matches(std::string_view under, std::span<const std::string> hitboxes);

  // ---- visibility ----
  ActiveNames active_names_view();
  bool is_visible(std::span<const std::string> tags);
  bool object_is_hide_suppressed(const EditorObject& object, const ActiveNames* active = nullptr);
  bool object_is_visible(const EditorObject& object, const ActiveNames* active = nullptr, bool for_list = false);
  bool var_gate_ok(std::string_view var_name, long long equals);
  std::vector<EditorObject*> visible_objects() { return ops_.visible_objects(*this); }
  std::vector<EditorObject*> listable_objects();
  std::vector<EditorObject*> visible_hitboxes();
  std::vector<EditorObject*> listable_hitboxes();

  // ---- hitbox actions ----
  bool run_hitbox_actions(EditorObject* object, std::string_view event = "click") {
    return ops_.run_hitbox_actions(*this, object, event);
  }
  // Without an event, asks for hover actions; an empty event counts as "click".
  static bool hitbox_has_event_actions(const EditorObject* object, std::optional<std::string_view> event = std::nullopt);
  bool run_hitbox_action_body(EditorObject* object, const HitboxAction& action);
  bool navigate_hitbox_action(const HitboxAction& action);
  int ensure_default_hitbox_actions_all();
  HoverUndoSnapshot snapshot_hover_undo();
  bool restore_hover_undo(const HoverUndoSnapshot& snapshot);

  // ---- replaceable operations ----
  // Each installs a replacement and returns the entry it replaced (never empty), which the
  // replacement calls to reach the earlier behaviour.
  SetActiveConditionsOp replace_set_active_conditions(SetActiveConditionsOp op);
  SetConditionModeOp replace_set_condition_mode(SetConditionModeOp op);
  VisibleObjectsOp replace_visible_objects(VisibleObjectsOp op);
  RunHitboxActionsOp replace_run_hitbox_actions(RunHitboxActionsOp op);

  // The model's own versions, whatever is installed.
  void plain_set_active_conditions(std::span<const std::string> names);
  bool plain_set_condition_mode(std::string_view name, std::string_view mode);
  std::vector<EditorObject*> plain_visible_objects();
  // True while visible_objects is the model's own: every object of the state for which
  // object_is_visible holds, in list order. A caller that tests every object anyway may then skip it.
  bool visible_objects_are_plain() const;
  bool plain_run_hitbox_actions(EditorObject* object, std::string_view event);

 private:
  struct Ops {
    SetActiveConditionsOp set_active_conditions;
    SetConditionModeOp set_condition_mode;
    VisibleObjectsOp visible_objects;
    RunHitboxActionsOp run_hitbox_actions;
  };

  void clear_item_selection();
  void sync_current_index();
  // Keeps the stored path as it is when it already names a state (no allocation), else clamps it.
  void repair_stored_path();
  EditorState* resolve(std::span<const int> clamped);
  std::vector<EditorVariable>& variable_pool();

  Ops ops_;
  std::unique_ptr<EditorState> forest_shell_ = std::make_unique<EditorState>();
};

// Value controls as a project stores them, cleaned by the same rule both ways: entries that are not
// maps, whose value cannot be read as a whole number (missing reads as 0) or is 1, or that keep no
// hitbox name are dropped; the mode is "hover" unless it is "click" (any case); hitbox names are
// taken as text, trimmed, without empty names and repeats.
std::vector<ValueControl> value_controls_from_json(const Json& stored);
Json value_controls_to_json(std::span<const ValueControl> controls);

// The object's condition tags, trimmed, without empty entries and repeats, in order.
std::vector<std::string> owning_condition_tags(const EditorObject* object);

// Moves one item to gap `to_i` (gap k lies before item k, gap n after the last). Returns whether it moved.
template <class T>
bool reorder_list(std::vector<T>& items, int from_i, int to_i) {
  const int n = static_cast<int>(items.size());
  if (n <= 1 || from_i < 0 || from_i >= n || to_i < 0 || to_i > n) return false;
  if (to_i == from_i || to_i == from_i + 1) return false;
  T item = std::move(items[static_cast<size_t>(from_i)]);
  items.erase(items.begin() + from_i);
  const int insert_at = to_i > from_i ? to_i - 1 : to_i;
  items.insert(items.begin() + insert_at, std::move(item));
  return true;
}

namespace detail {
template <class T>
const void* identity_of(const T& item) {
  return &item;
}
template <class T>
const void* identity_of(const std::unique_ptr<T>& item) {
  return item.get();
}
}  // namespace detail

// Reorders the shown rows `visible` (items of `full`, by identity) inside `full`: the positions of
// `full` that hold shown items receive them in their new order; every other item keeps its place.
// The shown identities are looked up in a sorted copy, so a long list with many shown rows costs
// n log n, not n times the number shown.
template <class T>
bool reorder_named_subset(std::vector<T>& full, std::span<const void* const> visible, int from_i, int to_i) {
  const int n = static_cast<int>(visible.size());
  if (full.empty() || n == 0 || from_i < 0 || from_i >= n || to_i < 0 || to_i > n) return false;
  if (to_i == from_i || to_i == from_i + 1) return false;
  std::vector<const void*> order(visible.begin(), visible.end());
  if (!reorder_list(order, from_i, to_i)) return false;
  // Each shown identity with the slot of `full` that holds it (none yet), sorted by identity.
  constexpr size_t NO_SLOT = static_cast<size_t>(-1);
  std::vector<std::pair<const void*, size_t>> shown;
  shown.reserve(visible.size());
  for (const void* id : visible) shown.emplace_back(id, NO_SLOT);
  std::sort(shown.begin(), shown.end());
  const auto find_shown = [&](const void* id) {
    const auto it = std::lower_bound(shown.begin(), shown.end(), id,
                                     [](const auto& entry, const void* key) { return entry.first < key; });
    return it != shown.end() && it->first == id ? it : shown.end();
  };
  std::vector<size_t> slots;
  slots.reserve(visible.size());
  for (size_t i = 0; i < full.size(); ++i) {
    const auto it = find_shown(detail::identity_of(full[i]));
    if (it == shown.end() || it->second != NO_SLOT) continue;  // not shown, or a repeat of a shown identity
    it->second = i;
    slots.push_back(i);
  }
  if (slots.size() != visible.size()) return false;  // a shown row is not in the list
  std::vector<T> moved;
  moved.reserve(order.size());
  for (const void* id : order) moved.push_back(std::move(full[find_shown(id)->second]));
  for (size_t k = 0; k < slots.size(); ++k) full[slots[k]] = std::move(moved[k]);
  return true;
}

}  // namespace morlo::model

// designer/model/editor_model.cpp — the states forest and its path, conditions, the name allocator
// and the replaceable-operation table of EditorModel. Variables and visibility live in
// visibility.cpp, hitbox actions in hitbox_actions.cpp.
#include "designer/model/editor_model.h"

#include <algorithm>
#include <limits>

#include "designer/model/text_rules.h"

namespace morlo::model {

namespace {

// The object kind whose names an allocator kind must avoid, or empty for allocators of other records.
std::string_view object_kind_of_allocator(std::string_view kind) {
  // The short and long spellings lead to the same object kind and so avoid the same names, but
  // each spelling still has its own counter, because counters are keyed by the allocator text.
  if (kind == "textbox") return KIND_TEXTBOX;
  if (kind == "line") return KIND_LINE;
  if (kind == "tri" || kind == "triangle") return KIND_TRIANGLE;
  if (kind == "rect" || kind == "rectangle") return KIND_RECTANGLE;
  if (kind == "list") return KIND_LIST;
  if (kind == "texture") return KIND_TEXTURE;
  if (kind == "object" || kind == "generic") return KIND_GENERIC;
  return {};
}

// An empty name never matches, even when the list holds an empty entry, so unnamed records are not
// swept up by a deletion or activation.
bool name_in(std::string_view name, std::span<const std::string> names) {
  return !name.empty() && std::find(names.begin(), names.end(), name) != names.end();
}

void strip_names(TextList& list, std::span<const std::string> names) {
  std::erase_if(list, [&](const std::string& entry) { return name_in(entry, names); });
}

void replace_name(TextList& list, std::string_view old_name, const std::string& new_name) {
  for (std::string& entry : list) {
    if (entry == old_name) entry = new_name;
  }
}

std::string state_label(const std::string& name) { return name.empty() ? std::string("State") : name; }

}  // namespace

// ---- counters -------------------------------------------------------------------------------------

NameCounters::NameCounters()
    : entries_{{"state", 0}, {"condition", 0}, {"variable", 0}, {"object", 0}, {"textbox", 0}} {}

// A kind that was never stored reads as 0, so its first allocated number is 1.
long long NameCounters::get(std::string_view kind) const {
  for (const auto& [name, value] : entries_) {
    if (name == kind) return value;
  }
  return 0;
}

// An unknown kind is appended at the end, which keeps the existing entries in their order.
void NameCounters::set(std::string_view kind, long long value) {
  for (auto& [name, stored] : entries_) {
    if (name == kind) {
      stored = value;
      return;
    }
  }
  entries_.emplace_back(std::string(kind), value);
}

// ---- construction and replaceable operations ------------------------------------------------------

namespace {

// A named function rather than a lambda, because visible_objects_are_plain() recognises the
// default by its address.
std::vector<EditorObject*> plain_visible_of(EditorModel& m) { return m.plain_visible_objects(); }

}  // namespace

// A new model already has one root state. Each operation starts out forwarding to its plain_
// method, so calls through the table work before a host replaces anything.
EditorModel::EditorModel() {
  append_child(states, "Main Menu");
  ops_.set_active_conditions = [](EditorModel& m, std::span<const std::string> names) {
    m.plain_set_active_conditions(names);
  };
  ops_.set_condition_mode = [](EditorModel& m, std::string_view name, std::string_view mode) {
    return m.plain_set_condition_mode(name, mode);
  };
  ops_.visible_objects = &plain_visible_of;
  ops_.run_hitbox_actions = [](EditorModel& m, EditorObject* object, std::string_view event) {
    return m.plain_run_hitbox_actions(object, event);
  };
}

// Returns the previous operation so that the caller can wrap it or put it back later. An empty
// argument installs nothing and just hands out a copy of the current one, so the table never holds
// an empty function. The other replace_ methods keep the same rule.
SetActiveConditionsOp EditorModel::replace_set_active_conditions(SetActiveConditionsOp op) {
  if (!op) return ops_.set_active_conditions;
  return std::exchange(ops_.set_active_conditions, std::move(op));
}

SetConditionModeOp EditorModel::replace_set_condition_mode(SetConditionModeOp op) {
  if (!op) return ops_.set_condition_mode;
  return std::exchange(ops_.set_condition_mode, std::move(op));
}

VisibleObjectsOp EditorModel::replace_visible_objects(VisibleObjectsOp op) {
  if (!op) return ops_.visible_objects;
  return std::exchange(ops_.visible_objects, std::move(op));
}

bool EditorModel::visible_objects_are_plain() const {
  using Plain = std::vector<EditorObject*> (*)(EditorModel&);
  // target() gives null when the stored callable has another type, such as a host's lambda. A
  // plain function pointer of the same type still has to be the default one.
  const Plain* installed = ops_.visible_objects.target<Plain>();
  return installed != nullptr && *installed == &plain_visible_of;
}

RunHitboxActionsOp EditorModel::replace_run_hitbox_actions(RunHitboxActionsOp op) {
  if (!op) return ops_.run_hitbox_actions;
  return std::exchange(ops_.run_hitbox_actions, std::move(op));
}

// ---- path and lookup ------------------------------------------------------------------------------

std::vector<int> EditorModel::clamp_path(std::span<const int> path) const {
  std::vector<int> result;
  if (path.empty() || states.empty()) return result;
  const std::vector<std::unique_ptr<EditorState>>* level = &states;
  for (int index : path) {
    // A path deeper than the tree is cut at the last state that exists. With three roots and no
    // children under the third, {7, 2} becomes {2}.
    if (level->empty()) break;
    const int clamped = std::clamp(index, 0, static_cast<int>(level->size()) - 1);
    result.push_back(clamped);
    level = &(*level)[static_cast<size_t>(clamped)]->children;
  }
  return result;
}

// Indexes without checking, so the path must already be clamped or repaired. The empty path gives
// the forest shell, which stands for the level above the root states.
EditorState* EditorModel::resolve(std::span<const int> clamped) {
  if (clamped.empty()) return forest_shell_.get();
  EditorState* state = nullptr;
  std::vector<std::unique_ptr<EditorState>>* level = &states;
  for (int index : clamped) {
    state = (*level)[static_cast<size_t>(index)].get();
    level = &state->children;
  }
  return state;
}

void EditorModel::sync_current_index() { current_state_index = state_path.empty() ? -1 : state_path.front(); }

void EditorModel::repair_stored_path() {
  // The common case, a path that already names a state, must not allocate: current() runs many
  // times a frame.
  bool valid = !states.empty() || state_path.empty();
  const std::vector<std::unique_ptr<EditorState>>* level = &states;
  for (size_t i = 0; valid && i < state_path.size(); ++i) {
    const int index = state_path[i];
    if (level->empty() || index < 0 || index >= static_cast<int>(level->size())) {
      valid = false;
      break;
    }
    level = &(*level)[static_cast<size_t>(index)]->children;
  }
  // Only a broken path is rebuilt, for example after states were deleted. The index is synced in
  // both cases, since state_path is a plain member that may have been set directly.
  if (!valid) state_path = clamp_path(state_path);
  sync_current_index();
}

// With create_if_empty the root has to be added before the repair, because an empty forest would
// reduce the stored path to nothing.
void EditorModel::ensure_roots(bool create_if_empty) {
  if (create_if_empty && states.empty()) append_child(states, "Main Menu");
  repair_stored_path();
}

EditorState& EditorModel::state_at(std::optional<std::span<const int>> path) {
  repair_stored_path();
  // An absent path means the current state, while a given but empty path means the forest shell.
  // Other paths are clamped, so the nearest existing state answers instead of an error.
  if (!path) return *resolve(state_path);
  const std::vector<int> clamped = clamp_path(*path);
  return *resolve(clamped);
}

// The reference points into the tree, so it must not be used after the state or one of its
// ancestors has been deleted.
EditorState& EditorModel::current() {
  repair_stored_path();
  return *resolve(state_path);
}

// At the forest root the current state is the shell, so the root list itself is returned there.
// The call to current() comes first because it may shorten the path.
std::vector<std::unique_ptr<EditorState>>& EditorModel::listable_states() {
  EditorState& state = current();
  return at_forest_root() ? states : state.children;
}

std::vector<FlatState> EditorModel::all_states_flat() {
  std::vector<FlatState> rows;
  std::vector<std::string> labels;  // the labels of the states on the path, root first
  walk_states(states, [&](EditorState& state, std::span<const int> path) {
    // Cuts the labels back to the parent's depth, which drops those of the branch visited before.
    // After "Main Menu > Options", a sibling of Options keeps "Main Menu" and adds its own label.
    // This relies on the walk reaching parents before their children.
    labels.resize(path.size() - 1);
    labels.push_back(state_label(state.name));
    std::string label;
    for (size_t k = 0; k < labels.size(); ++k) {
      if (k > 0) label += " > ";
      label += labels[k];
    }
    rows.push_back({.path = std::vector<int>(path.begin(), path.end()), .state = &state, .label = std::move(label)});
    return true;
  });
  return rows;
}

// Gives the stored names as they are, so an unnamed state yields an empty text here, not the
// "State" that all_states_flat() shows.
std::vector<std::string> EditorModel::branch_names() {
  repair_stored_path();
  std::vector<std::string> names;
  std::vector<std::unique_ptr<EditorState>>* level = &states;
  for (int index : state_path) {
    EditorState* state = (*level)[static_cast<size_t>(index)].get();
    names.push_back(state->name);
    level = &state->children;
  }
  return names;
}

std::string EditorModel::branch_label() {
  std::string label;
  const std::vector<std::string> names = branch_names();
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) label += ">";
    label += names[i];
  }
  return label;
}

// ---- moving between states ------------------------------------------------------------------------

void EditorModel::clear_item_selection() {
  // These selections name items of one state, so they are dropped when the path moves; otherwise
  // they could match a different item of the same name in the new state.
  selected_condition.reset();
  selected_variable.reset();
  selected_object.reset();
  selected_hitbox.reset();
}

void EditorModel::add_state() {
  repair_stored_path();
  // The new state goes in one level below the current one, or among the roots when at the forest
  // root.
  std::vector<std::unique_ptr<EditorState>>& level = at_forest_root() ? states : current().children;
  std::string name = unique_name("state", "State");
  // unique_name() checks no existing names for states, so siblings are tested here. With the
  // counter at 1 and a sibling called "State 2", the second try gives "State 3"; each try advances
  // the counter.
  const auto taken = [&](const std::string& candidate) {
    return std::any_of(level.begin(), level.end(), [&](const auto& s) { return s->name == candidate; });
  };
  while (taken(name)) name = unique_name("state", "State");
  append_child(level, std::move(name));
  // The path is extended to the state just added, so the editor moves into it at once.
  state_path.push_back(static_cast<int>(level.size()) - 1);
  sync_current_index();
  clear_item_selection();
}

bool EditorModel::go_back() {
  repair_stored_path();
  if (at_forest_root()) return false;
  state_path.pop_back();
  sync_current_index();
  clear_item_selection();
  return true;
}

// An empty path leads to the forest root. Indexes out of range are clamped here, so callers that
// should ignore a bad index have to test it first.
void EditorModel::select_state_path(std::span<const int> path) {
  state_path = clamp_path(path);
  sync_current_index();
  clear_item_selection();
}

void EditorModel::select_child_state(int index) {
  auto& rows = listable_states();
  if (index < 0 || index >= static_cast<int>(rows.size())) return;
  // The stored path is copied and extended, so the move still goes through select_state_path()
  // with its clamping and clearing of selections.
  std::vector<int> path = state_path;
  path.push_back(index);
  select_state_path(path);
}

// The index always refers to the root list, however deep the current state is.
void EditorModel::select_state(int index) {
  if (index < 0 || index >= static_cast<int>(states.size())) return;
  const int path[] = {index};
  select_state_path(path);
}

std::optional<std::vector<int>> EditorModel::find_state_path_by_name(std::string_view name) const {
  // "NA" and "None" count as no target here, so a state with exactly such a name is not found by
  // it.
  if (name.empty() || name == "NA" || name == "None") return std::nullopt;
  const std::string_view target = trim(name);
  const std::string loose_target = loose_name(target);
  std::optional<std::vector<int>> found;
  walk_states(states, [&](const EditorState& state, std::span<const int> path) {
    const std::string_view own = trim(state.name);
    // Exact and loose matches are taken in a single walk, so the first state that matches either
    // way wins.
    if (own != target && loose_name(own) != loose_target) return true;
    found.emplace(path.begin(), path.end());
    return false;
  });
  return found;
}

// ---- editing states -------------------------------------------------------------------------------

bool EditorModel::delete_current_state() {
  repair_stored_path();
  if (at_forest_root()) return false;
  // The parent path is taken while state_path still names the doomed state. The repair above
  // guarantees that its last index is valid for the erase.
  std::vector<int> parent_path(state_path.begin(), state_path.end() - 1);
  std::vector<std::unique_ptr<EditorState>>& level = parent_path.empty() ? states : resolve(parent_path)->children;
  // Erasing the owning pointer destroys the state together with everything below it; the path then
  // moves to the parent so that it names a living state.
  level.erase(level.begin() + state_path.back());
  state_path = std::move(parent_path);
  sync_current_index();
  clear_item_selection();
  return true;
}

bool EditorModel::delete_listable_state(int index) {
  auto& rows = listable_states();
  if (index < 0 || index >= static_cast<int>(rows.size())) return false;
  // Only a state below the current one goes, so the stored path stays valid and the editor stays
  // where it is.
  rows.erase(rows.begin() + index);
  repair_stored_path();
  clear_item_selection();
  return true;
}

void EditorModel::rename_state(std::string_view new_name, std::optional<std::span<const int>> path) {
  const std::string name(trim(new_name));
  if (name.empty()) return;
  repair_stored_path();
  // A given path is clamped, so a wrong index renames the nearest state. The forest shell has no
  // name to change, hence the empty check that follows.
  const std::vector<int> target = path ? clamp_path(*path) : state_path;
  if (target.empty()) return;
  std::vector<int> parent_path(target.begin(), target.end() - 1);
  std::vector<std::unique_ptr<EditorState>>& siblings = parent_path.empty() ? states : resolve(parent_path)->children;
  EditorState* state = siblings[static_cast<size_t>(target.back())].get();
  // The state itself is left out of the comparison, so giving it the name it already has does not
  // add a mark. Only siblings count; states elsewhere may share the name.
  const bool clash = std::any_of(siblings.begin(), siblings.end(),
                                 [&](const auto& other) { return other.get() != state && other->name == name; });
  state->name = clash ? name + " *" : name;
}

void EditorModel::rename_child_state(int index, std::string_view new_name) {
  auto& rows = listable_states();
  // Tested here because rename_state() clamps: with three rows, index 9 would otherwise rename the
  // last one.
  if (index < 0 || index >= static_cast<int>(rows.size())) return;
  std::vector<int> path = state_path;
  path.push_back(index);
  rename_state(new_name, path);
}

// Moving rows cannot change what state_path names, because the rows lie one level below the
// current state.
bool EditorModel::reorder_listable_states(int from_i, int to_i) {
  auto& rows = listable_states();
  return reorder_list(rows, from_i, to_i);
}

// ---- conditions -----------------------------------------------------------------------------------

std::vector<std::string> EditorModel::active_condition_names() {
  std::vector<std::string> names;
  if (at_forest_root()) return names;
  for (const EditorCondition& condition : current().conditions) {
    if (condition.active) names.push_back(condition.name);
  }
  return names;
}

// Sets the whole selection, not just the listed names: conditions that are not listed are switched
// off. Names that match no condition have no effect.
void EditorModel::plain_set_active_conditions(std::span<const std::string> names) {
  EditorState& state = current();
  if (at_forest_root()) return;
  for (EditorCondition& condition : state.conditions) condition.active = name_in(condition.name, names);
}

bool EditorModel::plain_set_condition_mode(std::string_view name, std::string_view mode) {
  EditorState& state = current();
  if (at_forest_root() || name.empty()) return false;
  const std::string lowered = ascii_lower(mode);
  EditorCondition* found = nullptr;
  for (EditorCondition& condition : state.conditions) {
    if (condition.name == name) {
      found = &condition;
      break;
    }
  }
  // The loose comparison runs only when no exact match exists, so a condition with exactly this
  // name is preferred wherever it stands in the list.
  if (found == nullptr) {
    const std::string loose = loose_name(name);
    for (EditorCondition& condition : state.conditions) {
      if (loose_name(condition.name) == loose) {
        found = &condition;
        break;
      }
    }
  }
  if (found == nullptr) return false;
  if (lowered == "on" || lowered == "true" || lowered == "1") {
    found->active = true;
  } else if (lowered == "off" || lowered == "false" || lowered == "0") {
    found->active = false;
  } else {
    // Any other mode text, the empty one included, toggles.
    found->active = !found->active;
  }
  // True means that a condition was found, even if it already had the requested value.
  return true;
}

// The call stands left of || so that it runs for each name; the other way round, the first success
// would stop the rest from being switched off.
bool EditorModel::disable_current_conditions() {
  if (at_forest_root()) return false;
  bool any = false;
  // The names are copied first: a replaced set_condition_mode may change the conditions list.
  for (const std::string& name : active_condition_names()) any = set_condition_mode(name, "off") || any;
  return any;
}

// Trims the tags, skips blank ones and keeps the first of each, in order: {" A", "A", "", "B"}
// gives {"A", "B"}.
std::vector<std::string> owning_condition_tags(const EditorObject* object) {
  std::vector<std::string> tags;
  if (object == nullptr) return tags;
  for (const std::string& raw : object->condition_tags) {
    const std::string tag(trim(raw));
    if (tag.empty() || std::find(tags.begin(), tags.end(), tag) != tags.end()) continue;
    tags.push_back(tag);
  }
  return tags;
}

bool EditorModel::disable_object_owning_conditions(const EditorObject* object) {
  current();
  if (at_forest_root() || object == nullptr) return false;
  bool any = false;
  // The tags are a separate copy, so an operation that edits the object's own tags cannot upset
  // this loop. It goes through the replaceable operation, so a host's version sees each change.
  for (const std::string& tag : owning_condition_tags(object)) any = set_condition_mode(tag, "off") || any;
  return any;
}

void EditorModel::add_condition() {
  EditorState& state = current();
  if (at_forest_root()) return;
  std::string name = unique_name("condition", "Cond");
  state.conditions.push_back({.name = name, .active = false});
  // The name is moved only after the list has taken its copy, and the new, inactive condition
  // becomes the selected one.
  selected_condition = std::move(name);
}

void EditorModel::toggle_condition(std::string_view name) {
  EditorState& state = current();
  if (at_forest_root()) return;
  for (EditorCondition& condition : state.conditions) {
    if (condition.name == name) {
      // Flips the flag directly, so a replaced set_condition_mode is not called for this change.
      // Only the first condition of the name is affected.
      condition.active = !condition.active;
      selected_condition = condition.name;
      return;
    }
  }
}

bool EditorModel::delete_condition(std::optional<std::string_view> name) {
  current();
  if (at_forest_root()) return false;
  std::string target;
  // A given name wins over the selection, even when it is empty, in which case nothing is deleted.
  if (name) {
    // Copied into a separate string because delete_conditions() may reset selected_condition while
    // the name is still in use.
    target = std::string(*name);
  } else if (selected_condition) {
    target = *selected_condition;
  }
  if (target.empty()) return false;
  const std::string names[] = {target};
  return delete_conditions(names) > 0;
}

int EditorModel::delete_conditions(std::span<const std::string> names) {
  EditorState& state = current();
  if (at_forest_root()) return 0;
  const size_t before = state.conditions.size();
  std::erase_if(state.conditions, [&](const EditorCondition& c) { return name_in(c.name, names); });
  const int removed = static_cast<int>(before - state.conditions.size());
  // When no condition went, the tags are left alone, even if some mention the given names.
  if (removed == 0) return 0;
  // Objects and variables refer to conditions by name, so the names are removed from their lists
  // as well. Otherwise a later condition of the same name would pick up the old links.
  for (const ObjectPtr& object : state.objects) {
    strip_names(object->condition_tags, names);
    strip_names(object->hide_when_conditions, names);
  }
  for (EditorVariable& variable : state.variables) strip_names(variable.condition_tags, names);
  if (selected_condition && name_in(*selected_condition, names)) selected_condition.reset();
  return removed;
}

// old_name is compared again after the condition has been changed, so it must not be a view of the
// condition's or the selection's own text.
void EditorModel::rename_condition(std::string_view old_name, std::string_view new_name) {
  std::string name(trim(new_name));
  if (name.empty() || name == old_name) return;
  EditorState& state = current();
  if (at_forest_root()) return;
  const bool clash =
      std::any_of(state.conditions.begin(), state.conditions.end(), [&](const auto& c) { return c.name == name; });
  // The mark is added before anything is written, so the condition, the tags and the selection all
  // receive the same final name.
  if (clash) name += " *";
  for (EditorCondition& condition : state.conditions) {
    if (condition.name == old_name) {
      condition.name = name;
      break;
    }
  }
  // Tags hold names, not pointers, so each list that mentions the old name has to follow or the
  // link would be lost.
  for (const ObjectPtr& object : state.objects) {
    replace_name(object->condition_tags, old_name, name);
    replace_name(object->hide_when_conditions, old_name, name);
  }
  for (EditorVariable& variable : state.variables) replace_name(variable.condition_tags, old_name, name);
  if (selected_condition && *selected_condition == old_name) selected_condition = name;
}

bool EditorModel::reorder_conditions(int from_i, int to_i) {
  EditorState& state = current();
  if (at_forest_root()) return false;
  return reorder_list(state.conditions, from_i, to_i);
}

// ---- tags of new objects --------------------------------------------------------------------------

TextList& EditorModel::apply_creation_condition_tags(EditorObject& object) {
  // Replaces the tags the object had. At the forest root no condition is active, so the list
  // becomes empty.
  object.condition_tags = active_condition_names();
  return object.condition_tags;
}

// ---- name allocator -------------------------------------------------------------------------------

std::vector<std::string> EditorModel::existing_names_for_kind(std::string_view kind) {
  std::vector<std::string> names;
  EditorState& state = current();
  if (at_forest_root()) return names;
  for (const ObjectPtr& object : state.objects) {
    // Kinds must match exactly, so a textbox and a rectangle may share a name without blocking
    // each other.
    if (object->kind == kind) names.push_back(object->name);
  }
  return names;
}

std::string EditorModel::unique_name(std::string_view kind, std::string_view prefix) {
  repair_stored_path();
  const std::string_view object_kind = object_kind_of_allocator(kind);
  std::vector<std::string> used;
  // Only object kinds are checked against existing names. For states, conditions and other records
  // the list stays empty and the counter alone decides.
  if (!object_kind.empty() && !at_forest_root()) used = existing_names_for_kind(object_kind);
  // A stored counter may sit at the largest number; the count then stays there, and a name taken at
  // it goes on from 1, so no step can overflow.
  constexpr long long largest = std::numeric_limits<long long>::max();
  const long long stored = counters.get(kind);
  long long number = stored == largest ? largest : stored + 1;
  const auto form = [&](long long n) { return std::string(prefix) + " " + std::to_string(n); };
  std::string name = form(number);
  // With the counter at 2 and "Rect 3" taken, the result is "Rect 4". The loop ends because only
  // finitely many names are in use.
  while (std::find(used.begin(), used.end(), name) != used.end()) {
    number = number == largest ? 1 : number + 1;
    name = form(number);
  }
  // Stores the number actually used, so the next call starts after it and the number of a deleted
  // object is not normally handed out again.
  counters.set(kind, number);
  return name;
}

}  // namespace morlo::model

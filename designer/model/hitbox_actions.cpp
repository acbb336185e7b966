// designer/model/hitbox_actions.cpp — running a hitbox's click, hover and leave actions in their fixed
// order, the default actions of a new hitbox, and the snapshot that undoes a hover.
#include "designer/model/hitbox_actions.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "common/loose.h"
#include "designer/model/editor_model.h"
#include "designer/model/text_rules.h"

namespace morlo::model {

namespace {

// The text of a key, empty when the key is missing or holds an empty value (null, "", 0, false).
std::string key_text(const HitboxAction& action, std::string_view key) {
  // A missing key and an empty value give the same result here, so the readers built on this
  // function need a single emptiness test to apply their defaults.
  const auto found = action.find(key);
  if (found == action.end() || !truthy(*found)) return {};
  return to_text(*found);
}

// The order of the keys is their precedence, and a key with an empty value is passed over as if it
// were absent. With {"to_state": "", "state": "Menu"} the target state reads as "Menu".
std::string first_key_text(const HitboxAction& action, std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys) {
    std::string text = key_text(action, key);
    if (!text.empty()) return text;
  }
  return {};
}

// The match is exact, so callers pass a mode that action_mode has already lower-cased. An empty
// mode is not off; callers that accept a missing mode test for it separately.
bool is_off_mode(std::string_view mode) { return mode == "off" || mode == "false" || mode == "0"; }

}  // namespace

HitboxAction disable_current_condition_action() {
  return HitboxAction{{"type", std::string(DISABLE_CURRENT_CONDITION_TYPE)}, {"event", "click"}};
}

std::string action_type(const HitboxAction& action) { return ascii_lower(key_text(action, "type")); }

std::string action_event(const HitboxAction& action) {
  std::string event = ascii_lower(key_text(action, "event"));
  return event.empty() ? std::string("click") : event;
}

std::string action_target_state(const HitboxAction& action) { return first_key_text(action, {"to_state", "state"}); }

std::string action_condition(const HitboxAction& action) {
  return first_key_text(action, {"condition_id", "condition"});
}

std::string action_mode(const HitboxAction& action) { return ascii_lower(key_text(action, "mode")); }

std::string action_variable(const HitboxAction& action) { return first_key_text(action, {"variable", "var", "name"}); }

// These words take precedence over real condition names: an action naming " Active " is trimmed
// and lower-cased to "active" and acts on the object's owning conditions, so it never reaches a
// lookup by name.
bool is_current_condition_id(std::string_view name) {
  const std::string id = ascii_lower(trim(name));
  return std::find(CURRENT_CONDITION_IDS.begin(), CURRENT_CONDITION_IDS.end(), id) != CURRENT_CONDITION_IDS.end();
}

bool is_condition_action_type(std::string_view type) {
  return type == "condition" || type == "toggle_condition" || type == "set_condition";
}

bool hitbox_action_is_navigate(const HitboxAction& action) {
  return action.is_object() && action_type(action) == "navigate";
}

bool hitbox_action_is_condition(const HitboxAction& action) {
  if (!action.is_object()) return false;
  const std::string type = action_type(action);
  return is_condition_action_type(type) || type == DISABLE_CURRENT_CONDITION_TYPE;
}

// An action qualifies by its type alone, or by a condition type, a current-condition name and an
// off mode together. {type: "set_condition", condition: "current", mode: "off"} qualifies; the
// same action with the mode "toggle" does not, although running it has the same effect.
bool is_disable_current_condition_action(const HitboxAction& action) {
  if (!action.is_object()) return false;
  const std::string type = action_type(action);
  if (type == DISABLE_CURRENT_CONDITION_TYPE) return true;
  return is_condition_action_type(type) && is_current_condition_id(action_condition(action)) &&
         is_off_mode(action_mode(action));
}

ActionList default_disable_owning_condition_actions(const EditorObject* object) {
  ActionList actions;
  for (const std::string& tag : owning_condition_tags(object)) {
    actions.push_back(HitboxAction{{"type", "condition"}, {"condition_id", tag}, {"mode", "off"}, {"event", "click"}});
  }
  return actions;
}

// The seeded flag makes this a one-time step for each hitbox, so a default action deleted later is
// not put back by the next call. Null objects, objects without a hitbox and hitboxes already
// seeded are left untouched.
bool ensure_default_hitbox_actions(EditorObject* object) {
  if (object == nullptr || !object->has_hitbox || object->hitbox_defaults_seeded) return false;
  ActionList kept;
  // The entries are moved out, which leaves the object's own list with emptied values until kept
  // is moved back below. Code added in between must read kept, not object->hitbox_actions.
  for (HitboxAction& action : object->hitbox_actions) {
    if (action.is_object()) kept.push_back(std::move(action));
  }
  bool added = false;
  const std::vector<std::string> tags = owning_condition_tags(object);
  if (!tags.empty()) {
    std::vector<std::string> closed;
    bool has_disable = false;
    for (const HitboxAction& action : kept) {
      // Any existing action that turns a condition off counts, whatever its event. With the tags A
      // and B and an off action for A already in the list, only B gets a default action.
      if (is_condition_action_type(action_type(action)) && is_off_mode(action_mode(action))) {
        closed.push_back(action_condition(action));
      }
      has_disable = has_disable || is_disable_current_condition_action(action);
    }
    // One action that disables the current conditions covers every owning tag at once, so no
    // action per tag is needed beside it.
    if (!has_disable) {
      for (const std::string& tag : tags) {
        if (std::find(closed.begin(), closed.end(), tag) != closed.end()) continue;
        kept.push_back(HitboxAction{{"type", "condition"}, {"condition_id", tag}, {"mode", "off"}, {"event", "click"}});
        added = true;
      }
    }
  }
  object->hitbox_actions = std::move(kept);
  // The flag is set even when there were no owning tags or nothing had to be added. The result
  // tells only whether an action was added, so dropping entries that are not maps still returns
  // false.
  object->hitbox_defaults_seeded = true;
  return added;
}

// ---- EditorModel operations -----------------------------------------------------------------------

bool EditorModel::hitbox_has_event_actions(const EditorObject* object, std::optional<std::string_view> event) {
  // A missing event and an empty one differ: no value at all asks about "hover", while empty text
  // asks about "click", the same default that action_event gives to an action without an event.
  if (object == nullptr) return false;
  std::string wanted = event ? ascii_lower(*event) : std::string("hover");
  if (wanted.empty()) wanted = "click";
  return std::any_of(object->hitbox_actions.begin(), object->hitbox_actions.end(),
                     [&](const HitboxAction& a) { return a.is_object() && action_event(a) == wanted; });
}

// The target name is resolved to a path before anything is selected, so a name that finds no state
// returns false and leaves the selection as it was.
bool EditorModel::navigate_hitbox_action(const HitboxAction& action) {
  if (!action.is_object()) return false;
  const std::optional<std::vector<int>> path = find_state_path_by_name(action_target_state(action));
  if (!path) return false;
  select_state_path(*path);
  return true;
}

bool EditorModel::run_hitbox_action_body(EditorObject* object, const HitboxAction& action) {
  if (!action.is_object()) return false;
  const std::string type = action_type(action);
  // Navigation is refused here because plain_run_hitbox_actions sends it to
  // navigate_hitbox_action, where it can be ordered against the condition actions.
  if (type == "navigate") return false;
  if (type == DISABLE_CURRENT_CONDITION_TYPE) return disable_object_owning_conditions(object);
  if (is_condition_action_type(type)) {
    const std::string name = action_condition(action);
    const std::string mode = action_mode(action);
    if (is_current_condition_id(name)) {
      // For the owning conditions a missing mode, an off mode and "toggle" all mean turning them
      // off. Any other mode, such as "on", changes nothing and reports no effect.
      if (mode.empty() || is_off_mode(mode) || mode == "toggle") return disable_object_owning_conditions(object);
      return false;
    }
    return set_condition_mode(name, mode);
  }
  if (type == "variable" || type == "set_variable") {
    // "value" wins over "equals" whenever the key is present, even if its content is unusable.
    // With neither key the variable is set to 0; a value that to_whole cannot read leaves the
    // variable alone and returns false.
    const auto value_key = action.contains("value") ? action.find("value") : action.find("equals");
    const std::optional<long long> value = value_key == action.end() ? std::optional<long long>(0) : to_whole(*value_key);
    if (!value) return false;
    return set_variable_value(action_variable(action), *value);
  }
  return false;
}

// Returns whether any action had an effect. The object is used again after navigation has changed
// the selected state, so it must stay alive for the whole call.
bool EditorModel::plain_run_hitbox_actions(EditorObject* object, std::string_view event) {
  if (object == nullptr || !object->has_hitbox || object->hitbox_actions.empty()) return false;
  std::string wanted = ascii_lower(event);
  if (wanted.empty()) wanted = "click";
  // Copies: an action may change the object's own list (a replaced operation, say), and the passes
  // below must see the actions as they were when the event began.
  ActionList matched;
  for (const HitboxAction& action : object->hitbox_actions) {
    if (action.is_object() && action_event(action) == wanted) matched.push_back(action);
  }
  if (matched.empty()) return false;

  const auto first_navigate = std::find_if(matched.begin(), matched.end(), hitbox_action_is_navigate);
  const bool has_condition = std::any_of(matched.begin(), matched.end(), hitbox_action_is_condition);
  bool effect = false;
  // A navigation mixed with condition actions leaves list order for fixed passes: other actions
  // before the first navigation, all navigations, condition actions, then the remaining others.
  // The list [condition A, variable x, navigate S, variable y] runs as x, S, A, y, so the
  // condition action applies after the move to S.
  if (first_navigate != matched.end() && has_condition) {
    const auto other = [](const HitboxAction& a) { return !hitbox_action_is_navigate(a) && !hitbox_action_is_condition(a); };
    for (auto it = matched.begin(); it != first_navigate; ++it) {
      // The call stands on the left of || so that it runs even when effect is already true;
      // swapped, every action after the first success would be skipped.
      if (other(*it)) effect = run_hitbox_action_body(object, *it) || effect;
    }
    bool arrived = false;
    for (const HitboxAction& action : matched) {
      // Each navigation is tried, and the last one that finds its state decides where the model
      // ends up.
      if (hitbox_action_is_navigate(action) && navigate_hitbox_action(action)) arrived = true;
    }
    effect = effect || arrived;
    // This happens only after a successful move and before the condition pass. Placed later, it
    // could undo what the condition actions had just set.
    if (arrived) disable_current_conditions();
    for (const HitboxAction& action : matched) {
      if (hitbox_action_is_condition(action)) effect = run_hitbox_action_body(object, action) || effect;
    }
    for (auto it = first_navigate + 1; it != matched.end(); ++it) {
      if (other(*it)) effect = run_hitbox_action_body(object, *it) || effect;
    }
    return effect;
  }
  // Without that mix no reordering is needed, and the actions run in list order. A failed action
  // does not stop the ones after it.
  for (const HitboxAction& action : matched) {
    const bool ran = hitbox_action_is_navigate(action) ? navigate_hitbox_action(action)
                                                       : run_hitbox_action_body(object, action);
    effect = ran || effect;
  }
  return effect;
}

int EditorModel::ensure_default_hitbox_actions_all() {
  int seeded = 0;
  walk_states(states, [&](EditorState& state, std::span<const int>) {
    for (const ObjectPtr& object : state.objects) {
      // The count covers hitboxes that gained an action; those that were only marked as seeded are
      // not included.
      if (ensure_default_hitbox_actions(object.get())) ++seeded;
    }
    return true;
  });
  return seeded;
}

HoverUndoSnapshot EditorModel::snapshot_hover_undo() {
  EditorState& state = current();
  HoverUndoSnapshot snapshot = HoverUndoSnapshot::object();
  snapshot["state_path"] = state_path;
  Json conditions = Json::object();
  Json variables = Json::object();
  // At the forest root the two maps stay empty but present, and restore_hover_undo skips them
  // there too. Values are keyed by name, so of two entries with the same name the later one is
  // kept.
  if (!at_forest_root()) {
    for (const EditorCondition& condition : state.conditions) conditions[condition.name] = condition.active;
    for (const EditorVariable& variable : state.variables) variables[variable.name] = variable.value;
  }
  Json globals = Json::object();
  for (const EditorVariable& variable : global_variables) globals[variable.name] = variable.value;
  snapshot["conditions"] = std::move(conditions);
  snapshot["variables"] = std::move(variables);
  snapshot["global_variables"] = std::move(globals);
  return snapshot;
}

bool EditorModel::restore_hover_undo(const HoverUndoSnapshot& snapshot) {
  if (!snapshot.is_object()) return false;
  bool changed = false;
  // The path is repaired first because the current state_path is compared with the stored one and
  // also serves as the fallback.
  repair_stored_path();
  if (const auto path_value = snapshot.find("state_path"); path_value != snapshot.end() && path_value->is_array()) {
    std::vector<int> path;
    bool readable = true;
    for (const Json& entry : *path_value) {
      const std::optional<long long> index = to_whole(entry);
      // An index outside the range of int would be changed by the cast below: 4294967296 would
      // become 0 and select the wrong state. One bad entry rejects the whole stored path, and the
      // current path is kept.
      if (!index || *index < std::numeric_limits<int>::min() || *index > std::numeric_limits<int>::max()) {
        readable = false;
        break;
      }
      path.push_back(static_cast<int>(*index));
    }
    if (!readable) path = state_path;
    if (path != state_path) {
      select_state_path(path);
      changed = true;
    }
  }
  // Values are matched by name against the variables that exist now. Those added since the
  // snapshot keep their value, stored names that no longer exist are ignored, and changed is set
  // only where a value really differs.
  const auto restore_values = [&](std::vector<EditorVariable>& pool, std::string_view key) {
    const auto stored = snapshot.find(key);
    if (stored == snapshot.end() || !stored->is_object()) return;
    for (EditorVariable& variable : pool) {
      const auto entry = stored->find(variable.name);
      if (entry == stored->end()) continue;
      const std::optional<long long> value = to_whole(*entry);
      if (value && variable.value != *value) {
        variable.value = *value;
        changed = true;
      }
    }
  };
  // The state is fetched after the path has been restored, so conditions and variables are written
  // to the state the hover started from. A reference taken earlier would still refer to the state
  // the hover led to.
  EditorState& state = current();
  if (!at_forest_root()) {
    if (const auto stored = snapshot.find("conditions"); stored != snapshot.end() && stored->is_object()) {
      for (EditorCondition& condition : state.conditions) {
        const auto entry = stored->find(condition.name);
        if (entry == stored->end()) continue;
        const bool on = truthy(*entry);
        if (condition.active != on) {
          condition.active = on;
          changed = true;
        }
      }
    }
    restore_values(state.variables, "variables");
  }
  // Global variables belong to no state, so they are restored at the forest root as well.
  restore_values(global_variables, "global_variables");
  return changed;
}

}  // namespace morlo::model

// designer/model/visibility.cpp — variables, their allowed values and value controls, and the rules
// that decide which objects, hitboxes and variables of the open state show.
#include <algorithm>
#include <limits>
#include <set>

#include "common/loose.h"
#include "designer/model/editor_model.h"
#include "designer/model/model_log.h"
#include "designer/model/text_rules.h"

namespace morlo::model {

namespace {

// An exact, case-sensitive match by linear search. Tags and hide conditions both come through
// here, so an empty name has to be skipped by the caller.
bool contains_view(const ActiveNames& active, std::string_view name) {
  return std::find(active.begin(), active.end(), name) != active.end();
}

// Forces a mode into one of the two words that the pointer handling compares against. "CLICK"
// becomes "click", while an absent or unknown mode becomes "hover".
std::string control_mode(std::optional<std::string_view> mode) {
  const std::string lowered = mode ? ascii_lower(*mode) : std::string();
  return (lowered == "hover" || lowered == "click") ? lowered : std::string("hover");
}

// The first entry wins when names repeat. The result points into the pool itself, so it goes stale
// once the pool grows or loses entries.
EditorVariable* first_named(std::vector<EditorVariable>& pool, std::string_view name) {
  for (EditorVariable& variable : pool) {
    if (variable.name == name) return &variable;
  }
  return nullptr;
}

}  // namespace

// ---- lookup and normalisation ---------------------------------------------------------------------

EditorVariable* EditorModel::get_variable(std::string_view name) {
  // An empty name stands for no variable, even if the pool holds an entry with an empty name.
  if (name.empty()) return nullptr;
  EditorState& state = current();
  if (!at_forest_root()) {
    // A variable of the open state hides a global one of the same name. At the forest root the
    // state's own list is not searched at all.
    if (EditorVariable* found = first_named(state.variables, name)) return found;
  }
  return first_named(global_variables, name);
}

// The one list that adding, deleting and renaming work on. Unlike get_variable(), there is no
// fallback from the state to the globals, so a global can't be deleted or renamed while a state is
// open.
std::vector<EditorVariable>& EditorModel::variable_pool() {
  EditorState& state = current();
  return at_forest_root() ? global_variables : state.variables;
}

// Leaves the list strictly ascending with 1 in it, and the current value a member of that list.
// The callers rely on this for binary searches, for values.back() on a list that can't be empty,
// and for a non-zero count when cycling. The returned reference is the variable's own list, not a
// copy.
const std::vector<long long>& EditorModel::ensure_variable_values(EditorVariable& variable) {
  std::vector<long long>& values = variable.values;
  // Visibility normalises the gate variable on every test, once a frame per gated object, so an
  // already normal list (strictly ascending, holding 1) is left alone without allocating.
  bool normal = std::binary_search(values.begin(), values.end(), 1LL) &&
                std::adjacent_find(values.begin(), values.end(), std::greater_equal<long long>()) == values.end();
  // Rebuilds the list without duplicates, adds a missing 1 and sorts it: {3, 5, 3} becomes {1, 3,
  // 5}.
  if (!normal) {
    std::vector<long long> kept;
    kept.reserve(values.size() + 1);
    for (long long v : values) {
      if (std::find(kept.begin(), kept.end(), v) == kept.end()) kept.push_back(v);
    }
    if (std::find(kept.begin(), kept.end(), 1LL) == kept.end()) kept.push_back(1);
    std::sort(kept.begin(), kept.end());
    values = std::move(kept);
  }
  // A stored 0 counts as 1, and a value that is not in the list falls back to 1. With the list {1,
  // 3, 5}, a stored 4 becomes 1.
  const long long current = variable.value == 0 ? 1 : variable.value;
  variable.value = std::binary_search(values.begin(), values.end(), current) ? current : 1;
  return values;
}

// The default is 1 for every variable, which is sound because normalising keeps 1 in the list. The
// argument matters only for that side effect, and null is accepted.
long long EditorModel::default_variable_value(EditorVariable* variable) {
  if (variable != nullptr) ensure_variable_values(*variable);
  return 1;
}

// Rebuilds the controls in their old order and swaps the result in, so references and iterators
// taken from the list before the call are no longer valid. Names are trimmed, with blanks and
// repeats dropped: {" A ", "A", ""} becomes {"A"}. Two controls for the same value are both kept.
std::vector<ValueControl>& EditorModel::normalize_value_controls(EditorVariable& variable) {
  std::vector<ValueControl> cleaned;
  for (const ValueControl& control : variable.value_controls) {
    // 1 is the value that a variable returns to when the pointer leaves a hover hitbox, so no
    // control may drive it.
    if (control.value == 1) continue;
    ValueControl entry{.value = control.value, .mode = control_mode(control.mode), .hitboxes = {}};
    for (const std::string& raw : control.hitboxes) {
      std::string name(trim(raw));
      if (name.empty() || std::find(entry.hitboxes.begin(), entry.hitboxes.end(), name) != entry.hitboxes.end()) {
        continue;
      }
      entry.hitboxes.push_back(std::move(name));
    }
    // A control without hitboxes could not be triggered, so it is dropped rather than stored.
    if (!entry.hitboxes.empty()) cleaned.push_back(std::move(entry));
  }
  variable.value_controls = std::move(cleaned);
  return variable.value_controls;
}

// Reads leniently: anything but an array gives an empty list, and a malformed entry is skipped
// without losing its neighbours. The scratch variable exists so that stored controls pass through
// the same normalisation as edited ones.
std::vector<ValueControl> value_controls_from_json(const Json& stored) {
  EditorVariable scratch;
  if (stored.is_array()) {
    for (const Json& entry : stored) {
      if (!entry.is_object()) continue;
      const auto value = entry.find("value");
      // A missing "value" reads as 0, which normalising keeps, while a value that is present but
      // not a whole number drops the entry.
      const std::optional<long long> whole = value == entry.end() ? std::optional<long long>(0) : to_whole(*value);
      if (!whole) continue;
      ValueControl control{.value = *whole, .mode = {}, .hitboxes = {}};
      // A mode that is missing or not text stays empty here, and normalising then turns it into
      // "hover".
      if (const auto mode = entry.find("mode"); mode != entry.end() && mode->is_string()) {
        control.mode = mode->get<std::string>();
      }
      if (const auto names = entry.find("hitboxes"); names != entry.end() && names->is_array()) {
        for (const Json& name : *names) {
          if (!name.is_null()) control.hitboxes.push_back(to_text(name));
        }
      }
      scratch.value_controls.push_back(std::move(control));
    }
  }
  // The call returns a reference into scratch, so the move takes the list out before scratch is
  // destroyed, instead of copying it.
  return std::move(EditorModel::normalize_value_controls(scratch));
}

// Normalises a copy, so the caller's controls stay as they were and the stored form holds no blank
// names or empty controls.
Json value_controls_to_json(std::span<const ValueControl> controls) {
  EditorVariable scratch{.name = {}, .value_controls = {controls.begin(), controls.end()}};
  Json stored = Json::array();
  for (const ValueControl& control : EditorModel::normalize_value_controls(scratch)) {
    stored.push_back(Json{{"value", control.value}, {"mode", control.mode}, {"hitboxes", control.hitboxes}});
  }
  return stored;
}

// ---- changing values ------------------------------------------------------------------------------

bool EditorModel::set_variable_value(std::string_view name, long long value) {
  EditorVariable* variable = get_variable(name);
  if (variable == nullptr) return false;
  const std::vector<long long>& values = ensure_variable_values(*variable);
  // A value outside the list is refused, not added; add_variable_value() is the way to extend the
  // list.
  if (!std::binary_search(values.begin(), values.end(), value)) return false;
  variable->value = value;
  return true;
}

// Without a value, the next one after the largest is added: {1, 4} gains 5, not 2. A value already
// in the list is returned as if added and the list stays unchanged. The current value is not
// switched to the new one.
std::optional<long long> EditorModel::add_variable_value(std::string_view name, std::optional<long long> value) {
  EditorVariable* variable = get_variable(name);
  if (variable == nullptr) return std::nullopt;
  std::vector<long long>& values = variable->values;
  ensure_variable_values(*variable);
  // The next value past the largest whole number does not exist; nothing is added then.
  if (!value && values.back() == std::numeric_limits<long long>::max()) return std::nullopt;
  const long long added = value ? *value : values.back() + 1;
  if (!std::binary_search(values.begin(), values.end(), added)) {
    // Inserting at the lower bound keeps the list ascending, so it needs no new sort.
    values.insert(std::lower_bound(values.begin(), values.end(), added), added);
  }
  return added;
}

bool EditorModel::remove_variable_value(std::string_view name, long long value) {
  EditorVariable* variable = get_variable(name);
  if (variable == nullptr) return false;
  std::vector<long long>& values = variable->values;
  ensure_variable_values(*variable);
  // The last remaining value can't be removed, because the current value must have something to
  // point at.
  if (values.size() <= 1) return false;
  const auto found = std::find(values.begin(), values.end(), value);
  if (found == values.end()) return false;
  values.erase(found);
  // When the current value itself goes, the smallest remaining one takes over: removing 3 from {1,
  // 3, 5} while 3 is current leaves 1.
  if (variable->value == value) variable->value = values.front();
  return true;
}

bool EditorModel::cycle_variable_value(std::string_view name, long long step) {
  EditorVariable* variable = get_variable(name);
  if (variable == nullptr) return false;
  const std::vector<long long>& values = ensure_variable_values(*variable);
  const long long count = static_cast<long long>(values.size());
  const auto found = std::find(values.begin(), values.end(), variable->value);
  // Position in the list, not the value, is what the step moves. With {1, 2, 5} at 5, a step of 1
  // gives (2 + 1) % 3 = 0, so the value wraps to 1.
  const long long position = found == values.end() ? 0 : static_cast<long long>(found - values.begin());
  // The step is reduced first so that a huge step cannot overflow the sum.
  long long next = (position + step % count) % count;
  // The remainder keeps the sign of its left operand, so a step back from position 0 of 3 gives
  // -1, and adding the count makes it 2, the last value.
  if (next < 0) next += count;
  variable->value = values[static_cast<size_t>(next)];
  return true;
}

// ---- value controls -------------------------------------------------------------------------------

bool EditorModel::set_value_control(std::string_view var_name, long long value, std::string_view mode,
                                    std::span<const std::string> hitboxes) {
  // Replaces whatever controls the value had. A value not yet in the list is added to it, even
  // when the hitbox list turns out empty and the call therefore just removes the control.
  EditorVariable* variable = get_variable(var_name);
  if (variable == nullptr) return false;
  ensure_variable_values(*variable);
  if (value == 1) return false;
  std::vector<long long>& values = variable->values;
  if (!std::binary_search(values.begin(), values.end(), value)) {
    values.insert(std::lower_bound(values.begin(), values.end(), value), value);
  }
  std::vector<ValueControl>& controls = normalize_value_controls(*variable);
  // The reference is to the variable's own controls, so erasing here edits the variable. All the
  // controls of this value go, since normalising allows several.
  std::erase_if(controls, [&](const ValueControl& c) { return c.value == value; });
  ValueControl control{.value = value, .mode = control_mode(mode), .hitboxes = {}};
  for (const std::string& name : hitboxes) {
    // Blank names are left out so that an all-blank list counts as empty below. The others are
    // stored untrimmed; the next normalisation trims them and drops repeats.
    if (!trim(name).empty()) control.hitboxes.push_back(name);
  }
  if (!control.hitboxes.empty()) controls.push_back(std::move(control));
  return true;
}

bool EditorModel::toggle_hitbox_on_value_control(std::string_view var_name, long long value,
                                                 std::string_view hitbox_name, std::optional<std::string_view> mode) {
  EditorVariable* variable = get_variable(var_name);
  if (variable == nullptr || hitbox_name.empty()) return false;
  if (value == 1) return false;
  // Normalising comes before the search because it replaces the list, which would leave an earlier
  // iterator dangling.
  std::vector<ValueControl>& controls = normalize_value_controls(*variable);
  auto control = std::find_if(controls.begin(), controls.end(), [&](const auto& c) { return c.value == value; });
  if (control == controls.end()) {
    controls.push_back({.value = value, .mode = control_mode(mode), .hitboxes = {}});
    // The push may have moved the list to new storage, so the iterator is taken afresh. The new
    // control is empty only until the hitbox is added below.
    control = controls.end() - 1;
  } else if (mode) {
    // An unknown mode leaves an existing control as it is; control_mode() would turn a "click"
    // control into "hover" here.
    const std::string lowered = ascii_lower(*mode);
    if (lowered == "hover" || lowered == "click") control->mode = lowered;
  }
  TextList& names = control->hitboxes;
  if (std::find(names.begin(), names.end(), hitbox_name) != names.end()) {
    std::erase(names, hitbox_name);
  } else {
    names.emplace_back(hitbox_name);
  }
  // Switching off the last hitbox removes the control as well, in keeping with the rule that empty
  // controls are not stored.
  if (names.empty()) controls.erase(control);
  return true;
}

// Merges the hitboxes of every control for the value, whatever its mode, into a sorted set without
// repeats. The result is empty for an unknown variable and for 1, whose controls normalising
// drops.
std::set<std::string> EditorModel::hitboxes_for_variable_value(std::string_view var_name, long long value) {
  std::set<std::string> names;
  EditorVariable* variable = get_variable(var_name);
  if (variable == nullptr) return names;
  for (const ValueControl& control : normalize_value_controls(*variable)) {
    if (control.value == value) names.insert(control.hitboxes.begin(), control.hitboxes.end());
  }
  return names;
}

// Looks at the gate's stored text and number, not at the variable itself, so it needs no existing
// variable and ignores the current value. Both names are trimmed, as in var_gate_ok(). Names come
// back in the state's object order, and the forest root gives none.
std::vector<std::string> EditorModel::objects_gated_to_variable_value(std::string_view var_name, long long value) {
  std::vector<std::string> names;
  const std::string_view wanted = trim(var_name);
  EditorState& state = current();
  if (at_forest_root() || wanted.empty()) return names;
  for (const ObjectPtr& object : state.objects) {
    if (trim(object->show_when_var) == wanted && object->show_when_equals == value) names.push_back(object->name);
  }
  return names;
}

// Tries three readings of the name under the pointer, from the most exact to the loosest: the
// whole text, the name that parse_object_key() finds in it, and the rest after the first slash.
// For "a/b/c" the last reading is "b/c".
bool EditorModel::hitbox_name_matches(std::string_view under, std::span<const std::string> hitboxes) {
  if (under.empty()) return false;
  const auto listed = [&](std::string_view name) {
    return std::any_of(hitboxes.begin(), hitboxes.end(),
                       [&](const std::string& entry) { return !entry.empty() && entry == name; });
  };
  if (listed(under)) return true;
  if (listed(parse_object_key(under).name)) return true;
  if (const size_t slash = under.find('/'); slash != std::string_view::npos && listed(under.substr(slash + 1))) {
    return true;
  }
  return false;
}

// Moves variables according to the hitbox under the pointer, and reports whether a value was
// assigned anew. An empty hitbox name counts as none, which releases hover values. If several
// controls match, the first one in the list decides.
bool EditorModel::apply_variable_hitbox_input(std::optional<std::string_view> under_hitbox, bool click) {
  const std::optional<std::string_view> under =
      (under_hitbox && !under_hitbox->empty()) ? under_hitbox : std::nullopt;
  bool changed = false;
  // Hover is settled before click, so a click wins when both match. Example: hovering A sets 2 and
  // clicking B sets 3. Moving from A to B returns the variable to 1, a click then sets 3, and
  // leaving B keeps 3 because no hover control has that value.
  const auto drive = [&](EditorVariable& variable) {
    ensure_variable_values(variable);
    const std::vector<ValueControl>& controls = normalize_value_controls(variable);
    if (controls.empty()) return;
    const auto matches = [&](const ValueControl& c, std::string_view mode) {
      return c.mode == mode && under && hitbox_name_matches(*under, c.hitboxes);
    };
    const auto hover = std::find_if(controls.begin(), controls.end(), [&](const auto& c) { return matches(c, "hover"); });
    if (hover != controls.end()) {
      if (variable.value != hover->value) {
        variable.value = hover->value;
        changed = true;
      }
    } else {
      const bool has_hover = std::any_of(controls.begin(), controls.end(), [](const auto& c) { return c.mode == "hover"; });
      // Only a value that some hover control could have set is released to 1. A value from a click
      // or from set_variable_value() stays put unless a hover control shares it.
      const bool from_hover = std::any_of(controls.begin(), controls.end(),
                                          [&](const auto& c) { return c.mode == "hover" && c.value == variable.value; });
      if (has_hover && variable.value != 1 && from_hover) {
        variable.value = 1;
        changed = true;
      }
    }
    if (click && under) {
      const auto hit = std::find_if(controls.begin(), controls.end(), [&](const auto& c) { return matches(c, "click"); });
      if (hit != controls.end() && variable.value != hit->value) {
        variable.value = hit->value;
        changed = true;
      }
    }
  };
  EditorState& state = current();
  // Globals are driven in addition to the state's variables, even where a state variable of the
  // same name hides them from get_variable().
  if (!at_forest_root()) {
    for (EditorVariable& variable : state.variables) drive(variable);
  }
  for (EditorVariable& variable : global_variables) drive(variable);
  return changed;
}

// ---- variables of a state -------------------------------------------------------------------------

void EditorModel::add_variable() {
  std::string name = unique_name("variable", "Var");
  EditorState& state = current();
  if (at_forest_root()) {
    global_variables.push_back({.name = name, .value = 1, .condition_tags = {}, .values = {1}, .value_controls = {}});
  } else {
    // A variable made inside a state is tagged with the conditions active at that moment, so it is
    // listed at once and drops out when none of them is active. Globals get no tags.
    TextList tags = active_condition_names();
    // The log text is made before the tags are moved into the new variable, since the moved-from
    // list could no longer be printed.
    const std::string shown = tags_text(tags);
    state.variables.push_back(
        {.name = name, .value = 1, .condition_tags = std::move(tags), .values = {1}, .value_controls = {}});
    model_log("var", "created '" + name + "' tags=" + shown + " (only listed while those conditions are ON)");
  }
  selected_variable = std::move(name);
}

// Without a name the selected variable is meant. The target is copied first, because a view into
// the pool or the selection would not survive the erase and reset below. Every entry of that name
// in the pool goes.
bool EditorModel::delete_variable(std::optional<std::string_view> name) {
  std::string target;
  if (name) {
    target = std::string(*name);
  } else if (selected_variable) {
    target = *selected_variable;
  }
  if (target.empty()) return false;
  std::vector<EditorVariable>& pool = variable_pool();
  const size_t removed = std::erase_if(pool, [&](const EditorVariable& v) { return v.name == target; });
  if (removed == 0) return false;
  if (selected_variable && *selected_variable == target) selected_variable.reset();
  return true;
}

// In a state, only its own variables are listed, filtered by tags; globals appear just at the
// forest root. The pointers lead into the live lists and hold until those lists change.
std::vector<EditorVariable*> EditorModel::visible_variables() {
  std::vector<EditorVariable*> shown;
  EditorState& state = current();
  if (at_forest_root()) {
    for (EditorVariable& variable : global_variables) shown.push_back(&variable);
    return shown;
  }
  for (EditorVariable& variable : state.variables) {
    if (is_visible(variable.condition_tags)) shown.push_back(&variable);
  }
  return shown;
}

void EditorModel::rename_variable(std::string_view old_name, std::string_view new_name) {
  std::string name(trim(new_name));
  if (name.empty()) return;
  std::vector<EditorVariable>& pool = variable_pool();
  EditorVariable* renamed = first_named(pool, old_name);
  // The variable itself is left out by address, so renaming it to its present name is no clash. If
  // another entry already has "Door", the new name becomes "Door *".
  const bool clash = std::any_of(pool.begin(), pool.end(),
                                 [&](const EditorVariable& v) { return &v != renamed && v.name == name; });
  if (clash) name += " *";
  if (renamed != nullptr) renamed->name = name;
  if (selected_variable && *selected_variable == old_name) selected_variable = name;
  // Objects refer to their gate variable by name, so the gates in the open state must follow, or
  // var_gate_ok() would find no variable and hide them.
  if (!at_forest_root()) {
    for (const ObjectPtr& object : current().objects) {
      if (object->show_when_var == old_name) object->show_when_var = name;
    }
  }
}

bool EditorModel::reorder_variables(int from_i, int to_i) {
  EditorState& state = current();
  if (at_forest_root()) return reorder_list(global_variables, from_i, to_i);
  // In a state, tagged variables may be hidden, so the visible ones are passed along by address to
  // tell which entries of the full list take part.
  std::vector<const void*> shown;
  for (EditorVariable* variable : visible_variables()) shown.push_back(variable);
  return reorder_named_subset(state.variables, shown, from_i, to_i);
}

// ---- visibility -----------------------------------------------------------------------------------

ActiveNames EditorModel::active_names_view() {
  ActiveNames active;
  EditorState& state = current();
  if (at_forest_root()) return active;
  active.reserve(state.conditions.size());
  for (const EditorCondition& condition : state.conditions) {
    if (condition.active) active.push_back(condition.name);
  }
  return active;
}

// Tags combine as "or": one active tag is enough. A list that is empty or holds just empty strings
// counts as untagged and shows.
bool EditorModel::is_visible(std::span<const std::string> tags) {
  const bool tagged = std::any_of(tags.begin(), tags.end(), [](const std::string& t) { return !t.empty(); });
  if (!tagged) return true;
  const ActiveNames active = active_names_view();
  return std::any_of(tags.begin(), tags.end(),
                     [&](const std::string& t) { return !t.empty() && contains_view(active, t); });
}

bool EditorModel::object_is_hide_suppressed(const EditorObject& object, const ActiveNames* active) {
  if (object.hide_when_conditions.empty()) return false;
  ActiveNames computed;
  // Callers that test many objects pass one list in, which spares rebuilding it per object. The
  // local list lives to the end of the method, so pointing at it is valid.
  if (active == nullptr) {
    computed = active_names_view();
    active = &computed;
  }
  return std::any_of(object.hide_when_conditions.begin(), object.hide_when_conditions.end(),
                     [&](const std::string& name) { return !name.empty() && contains_view(*active, name); });
}

bool EditorModel::var_gate_ok(std::string_view var_name, long long equals) {
  const std::string_view name = trim(var_name);
  // A blank gate is no gate and passes, but a gate naming a variable that does not exist fails, so
  // its object is hidden.
  if (name.empty()) return true;
  EditorVariable* variable = get_variable(name);
  if (variable == nullptr) return false;
  // Normalising first means the comparison sees a listed value: a gate on 1 opens for a stored 0,
  // or for a value no longer in the list.
  ensure_variable_values(*variable);
  return variable->value == equals;
}

// All rules must pass: one active tag if there are tags, no active hide condition, and the
// variable gate. For example, an object tagged "Night" with a gate on 2 stays hidden while the
// variable is 1, even if "Night" is active.
bool EditorModel::object_is_visible(const EditorObject& object, const ActiveNames* active, bool for_list) {
  ActiveNames computed;
  if (active == nullptr) {
    computed = active_names_view();
    active = &computed;
  }
  bool tagged = false;
  bool tag_on = false;
  for (const std::string& tag : object.condition_tags) {
    if (tag.empty()) continue;
    tagged = true;
    if (contains_view(*active, tag)) {
      tag_on = true;
      break;
    }
  }
  if (tagged && !tag_on) return false;
  // Lists skip the hide rule, so an object suppressed by a hide condition can still be picked
  // there. Tags and the variable gate go on applying.
  if (!for_list && object_is_hide_suppressed(object, active)) return false;
  if (!apply_var_gates) return true;
  return var_gate_ok(object.show_when_var, object.show_when_equals);
}

// Applies the full rules with one shared list of active names, in the state's object order. The
// pointers are borrowed from the state, which keeps ownership.
std::vector<EditorObject*> EditorModel::plain_visible_objects() {
  std::vector<EditorObject*> shown;
  EditorState& state = current();
  const ActiveNames active = active_names_view();
  shown.reserve(state.objects.size());
  for (const ObjectPtr& object : state.objects) {
    if (object_is_visible(*object, &active, false)) shown.push_back(object.get());
  }
  return shown;
}

std::vector<EditorObject*> EditorModel::listable_objects() {
  std::vector<EditorObject*> shown;
  EditorState& state = current();
  const ActiveNames active = active_names_view();
  shown.reserve(state.objects.size());
  for (const ObjectPtr& object : state.objects) {
    if (object_is_visible(*object, &active, true)) shown.push_back(object.get());
  }
  return shown;
}

// Narrows visible_objects() rather than walking the state's list, so hitboxes follow the same set
// and order as that method returns. Null entries are dropped before the flag is read.
std::vector<EditorObject*> EditorModel::visible_hitboxes() {
  std::vector<EditorObject*> shown = visible_objects();
  std::erase_if(shown, [](const EditorObject* object) { return object == nullptr || !object->has_hitbox; });
  return shown;
}

std::vector<EditorObject*> EditorModel::listable_hitboxes() {
  std::vector<EditorObject*> shown;
  EditorState& state = current();
  shown.reserve(state.objects.size());
  const ActiveNames active = active_names_view();
  for (const ObjectPtr& object : state.objects) {
    // The listing mode passes over hide conditions, so they are tested separately: a suppressed
    // object stays in listable_objects() but its hitbox is not listed here.
    if (object->has_hitbox && object_is_visible(*object, &active, true) && !object_is_hide_suppressed(*object, &active)) {
      shown.push_back(object.get());
    }
  }
  return shown;
}

// ---- gate of new objects --------------------------------------------------------------------------

void EditorModel::apply_selected_var_gate(EditorObject& object) {
  EditorVariable* variable = selected_variable ? get_variable(*selected_variable) : nullptr;
  // With nothing selected, or a selected name that can't be found, the gate is cleared, and a
  // blank gate lets the object show for any variable value.
  if (variable == nullptr) {
    object.show_when_var.clear();
    object.show_when_equals = 1;
    return;
  }
  // The gate copies the current value, so it must be normalised first. The object then shows at
  // that value and hides once the variable moves on, as long as gates are applied.
  ensure_variable_values(*variable);
  object.show_when_var = variable->name;
  object.show_when_equals = variable->value;
}

}  // namespace morlo::model

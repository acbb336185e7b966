// designer/actions/hitbox_assign.cpp — hitbox action links, the assign mode and the Actions dialog.
#include "designer/actions/hitbox_assign.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <vector>

#include "common/log.h"
#include "designer/actions/conventions.h"
#include "designer/model/object_ops.h"
#include "designer/model/text_rules.h"
#include "designer/sprites/dirty.h"
#include "designer/sprites/hitbox_action_label.h"

namespace morlo::actions {

namespace {

using model::ascii_lower;
using model::trim;

// Ties an object's hitbox to what a click or hover does, stored as JSON records in the object's
// hitbox_actions. begin_hitbox_action_mode fixes the target and event in the Session; the user
// then picks a state, conditions or a variable value, and one of the apply functions finds the
// target again, writes the record through its link function and ends the mode. A new record first
// removes those it replaces. The Actions dialog works apart from this mode: it copies the records
// into a draft, and each deletion is written back at once.
void say(std::string_view text) { log_line("hitbox", text); }

// A missing key and a value that is not text both give an empty string, so callers can compare
// without checking the type.
std::string text_of(const Json& action, std::string_view key) {
  const auto it = action.find(key);
  return it != action.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string lower_type(const Json& action) { return ascii_lower(text_of(action, "type")); }

// The event of a stored action: a missing or non-text event counts as a click.
std::string stored_event(const Json& action) {
  const auto it = action.find("event");
  if (it == action.end() || !it->is_string()) return "click";
  return norm_action_event(it->get_ref<const std::string&>());
}

// The first present key among `keys`, as text (empty when none is present).
std::string first_present(const Json& action, std::initializer_list<std::string_view> keys) {
  // The search stops at the first key that exists, even if its value is not text: with a number
  // under "condition_id" the result is empty and "condition" is not looked at.
  for (std::string_view key : keys) {
    if (action.contains(key)) return text_of(action, key);
  }
  return {};
}

// Drops entries that are not records, and every record `superseded` names.
template <class Pred>
void drop_superseded(EditorObject& object, Pred superseded) {
  // The record test runs first, so `superseded` is only ever called with an object.
  std::erase_if(object.hitbox_actions, [&](const Json& a) { return !a.is_object() || superseded(a); });
}

// Accepts whole numbers however they are stored: 3.0 and " +3 " both give 3, while 3.5, "3a" and
// empty text give nothing.
std::optional<long long> whole_value(const Json& value) {
  if (value.is_number_integer()) return value.get<long long>();
  if (value.is_number_float()) {
    const double v = value.get<double>();
    // The limit is checked before the cast, because converting a double outside the range of long
    // long is undefined. 9.0e18 lies just below that range's end.
    if (!std::isfinite(v) || v != std::floor(v) || std::abs(v) > 9.0e18) return std::nullopt;
    return static_cast<long long>(v);
  }
  if (value.is_string()) {
    const std::string_view text = trim(value.get_ref<const std::string&>());
    long long out = 0;
    const char* end = text.data() + text.size();
    // from_chars does not accept a leading plus, so it is stepped over. A lone "+" leaves nothing
    // to read and is refused.
    const auto [ptr, ec] = std::from_chars(text.data() + (text.starts_with('+') ? 1 : 0), end, out);
    // The read must reach the end of the text; otherwise "12px" would pass as 12.
    if (ec == std::errc() && ptr == end && !text.empty()) return out;
  }
  return std::nullopt;
}

// Gives null for an object that exists but has no hitbox, so callers can move on to their next
// candidate.
EditorObject* resolved_with_hitbox(EditorModel& model, std::string_view reference, bool anywhere) {
  if (reference.empty()) return nullptr;
  EditorObject* o = resolve_obj(model, reference, anywhere);
  return o && o->has_hitbox ? o : nullptr;
}

void select_target_alone(EditorModel& model, Session& session, const std::string& key) {
  model.selected_hitbox = key;
  session.multi_hitboxes = {key};
}

// Runs when the mode starts and when it ends, so a state name or variable picked in one round
// cannot slip into the next.
void reset_mode_fields(Session& session) {
  session.hitbox_state_picking = false;
  session.link_state_name.clear();
  session.link_cond_mode = "on";
  session.cond_pick_anchor.clear();
  session.link_var_name.clear();
  session.link_var_value = 1;
}

void mark_mode(Session& session) {
  sprites::mark(session, sprites::STATES, sprites::SELECTED, sprites::SCENE, sprites::CREATE);
}

// Ending the mode sets the session's event back to "click", so callers pass their own copy of it;
// a reference to the session field would log the wrong event.
void finish(Session& session, const std::string& event, const std::string& what) {
  end_hitbox_action_mode(session, false);
  sprites::mark(session, sprites::STATES, sprites::SELECTED, sprites::SCENE);
  say(event + " action complete: " + what);
}

}  // namespace

// Tries the selected hitbox, the multi-selected hitboxes, the selected object and the
// multi-selected objects, in that order. A reference that no longer resolves, or whose object has
// no hitbox, falls through to the next. Without a session the two multi-selections are skipped.
EditorObject* selected_hitbox_object(EditorModel& model, const Session* session) {
  if (model.selected_hitbox) {
    if (EditorObject* o = resolved_with_hitbox(model, *model.selected_hitbox, false)) return o;
  }
  if (session) {
    for (const std::string& ref : session->multi_hitboxes) {
      if (EditorObject* o = resolved_with_hitbox(model, ref, false)) return o;
    }
  }
  if (model.selected_object) {
    if (EditorObject* o = resolved_with_hitbox(model, *model.selected_object, false)) return o;
  }
  if (session) {
    for (const std::string& ref : session->multi_objects) {
      if (EditorObject* o = resolved_with_hitbox(model, ref, false)) return o;
    }
  }
  return nullptr;
}

// Only "hover", in any case and with blanks around it, is a hover; a missing or unknown event
// becomes a click.
std::string norm_action_event(std::optional<std::string_view> event) {
  if (event && ascii_lower(trim(*event)) == "hover") return "hover";
  return "click";
}

// An object keeps one navigate record per event: linking click to "Menu" and then to "Shop" leaves
// only "Shop", while a hover link stays.
bool link_hitbox_navigate(EditorModel& model, EditorObject* object, std::string_view state_name,
                          std::string_view event) {
  (void)model;
  const std::string name(trim(state_name));
  if (!object || name.empty()) return false;
  const std::string ev = norm_action_event(event);
  drop_superseded(*object, [&](const Json& a) { return lower_type(a) == "navigate" && stored_event(a) == ev; });
  // Navigation goes to the front of the list, whereas condition and variable records are appended.
  object->hitbox_actions.insert(object->hitbox_actions.begin(),
                                Json{{"type", "navigate"}, {"to_state", name}, {"event", ev}});
  // Linking an action also gives the object a hitbox if it had none.
  object->has_hitbox = true;
  say("'" + object->name + "' " + ev + " → navigate to '" + name + "'");
  return true;
}

// One event may drive several conditions; only a record with the same condition name and the same
// event is replaced. A mode that is not on, off or toggle becomes toggle.
bool link_hitbox_condition(EditorModel& model, EditorObject* object, std::string_view condition_name,
                           std::string_view mode, std::string_view event) {
  (void)model;
  const std::string name(trim(condition_name));
  if (!object || name.empty()) return false;
  std::string m = ascii_lower(mode);
  if (m != "on" && m != "off" && m != "toggle") m = "toggle";
  const std::string ev = norm_action_event(event);
  drop_superseded(*object, [&](const Json& a) {
    const std::string type = lower_type(a);
    // Three type names count as a condition record when old entries are cleared out; new ones are
    // written as "condition".
    if (type != "condition" && type != "toggle_condition" && type != "set_condition") return false;
    return first_present(a, {"condition_id", "condition"}) == name && stored_event(a) == ev;
  });
  object->hitbox_actions.push_back(Json{{"type", "condition"}, {"condition_id", name}, {"mode", m}, {"event", ev}});
  object->has_hitbox = true;
  say("'" + object->name + "' " + ev + " → condition '" + name + "' (" + m + ")");
  return true;
}

// Name, value and variable are all checked before anything changes, so a refused call leaves both
// the object and the model as they were.
bool link_hitbox_variable(EditorModel& model, EditorObject* object, std::string_view variable_name,
                          const Json& value, std::string_view event) {
  const std::string name(trim(variable_name));
  const std::optional<long long> iv = whole_value(value);
  if (!object || name.empty() || !iv) return false;
  model::EditorVariable* variable = model.get_variable(name);
  if (!variable) {
    say("variable '" + name + "' not found");
    return false;
  }
  // The name is copied here, so nothing below depends on the `variable` pointer once
  // add_variable_value has changed the model.
  const std::string var_name = variable->name;
  // A value the variable does not list yet is added to it, so linking 5 to a variable holding 0
  // and 1 also offers 5 to the model.
  if (std::find(variable->values.begin(), variable->values.end(), *iv) == variable->values.end()) {
    model.add_variable_value(var_name, *iv);
  }
  const std::string ev = norm_action_event(event);
  drop_superseded(*object, [&](const Json& a) {
    const std::string type = lower_type(a);
    if (type != "variable" && type != "set_variable") return false;
    return first_present(a, {"variable", "var", "name"}) == var_name && stored_event(a) == ev;
  });
  object->hitbox_actions.push_back(Json{{"type", "variable"}, {"variable", var_name}, {"value", *iv}, {"event", ev}});
  object->has_hitbox = true;
  say("'" + object->name + "' " + ev + " → set " + var_name + " = " + std::to_string(*iv));
  return true;
}

bool begin_hitbox_action_mode(EditorModel& model, Session& session, std::string_view event) {
  EditorObject* target = selected_hitbox_object(model, &session);
  // With nothing suitable selected, the target of a mode that is already on is used, for example
  // when switching from Click to Hover.
  if (!target && !session.hitbox_action_target.empty()) target = resolve_obj(model, session.hitbox_action_target);
  if (!target || !target->has_hitbox) {
    say("Click/Hover: select a hitbox first (Hitboxes list)");
    sprites::mark(session, sprites::STATES);
    return false;
  }
  const std::string key = obj_key(*target);
  session.hitbox_footer_open = true;
  session.hitbox_action_mode = true;
  session.hitbox_action_event = norm_action_event(event);
  session.hitbox_action_target = key;
  session.hitbox_action_target_obj = key;
  // The reset turns state picking off, so the line after it must come second to turn it on again.
  reset_mode_fields(session);
  session.hitbox_state_picking = true;

  // Older state and condition selections are dropped because the apply functions read them: a row
  // selected before the mode began would otherwise count as a pick.
  session.selected_state = -1;
  session.multi_states.clear();
  model.selected_condition.reset();
  session.multi_conditions.clear();
  select_target_alone(model, session, key);

  // Ends any placing, dragging or marquee under way and puts the tool down, so the clicks that
  // follow are not taken as the rest of that gesture.
  sprites::clear_place(session);
  sprites::clear_drag(session);
  sprites::clear_marquee(session);
  session.selected_tool.reset();

  mark_mode(session);
  const bool hover = session.hitbox_action_event == "hover";
  say(std::string(hover ? "Hover" : "Click") + " action ON for '" + target->name + "'" +
      (hover ? " (while over; reverse when leave all hover hitboxes)" : "") +
      " — States: navigate anywhere (Back / enter / breadcrumb), single-click destination, then Set Action. "
      "Conditions: click any rows (Shift selects a range), choose Enable or Disable, then Set Action applies to all "
      "of them. Cancel to exit.");
  return true;
}

// `cancel` changes only the log text; the fields are cleared either way, and records already
// linked stay on the object.
void end_hitbox_action_mode(Session& session, bool cancel) {
  session.hitbox_footer_open = false;
  session.hitbox_action_mode = false;
  session.hitbox_action_target.clear();
  session.hitbox_action_target_obj.reset();
  session.hitbox_action_event = "click";
  reset_mode_fields(session);
  mark_mode(session);
  say(std::string("action assign OFF") + (cancel ? " (cancel)" : " (done)"));
}

// Gives null outside the mode. Inside it, the stored key is tried first, then the older reference,
// then the current selection.
EditorObject* hitbox_action_target_obj(EditorModel& model, Session& session) {
  if (!session.hitbox_action_mode) return nullptr;
  if (session.hitbox_action_target_obj) {
    const std::string& kept = *session.hitbox_action_target_obj;
    if (EditorObject* o = resolved_with_hitbox(model, kept, false)) return o;
    // The second try widens the search, since the user may have moved to another state while
    // picking and the target need not be in the current one.
    if (EditorObject* o = resolved_with_hitbox(model, kept, true)) return o;
  }
  if (EditorObject* o = resolved_with_hitbox(model, session.hitbox_action_target, true)) {
    // The key found is written back, so the next call succeeds at its first step.
    session.hitbox_action_target_obj = obj_key(*o);
    return o;
  }
  // As a last resort the selected hitbox becomes the new target, and both session fields are set
  // to it.
  if (EditorObject* o = selected_hitbox_object(model, &session)) {
    session.hitbox_action_target = obj_key(*o);
    session.hitbox_action_target_obj = session.hitbox_action_target;
    return o;
  }
  return nullptr;
}

// Selects the target again after picks elsewhere have changed the selection. Does nothing outside
// the mode or when the target no longer resolves.
void restore_hitbox_action_selection(EditorModel& model, Session& session) {
  if (!session.hitbox_action_mode) return;
  EditorObject* target = nullptr;
  if (session.hitbox_action_target_obj) {
    target = resolve_obj(model, *session.hitbox_action_target_obj);
    if (!target) target = resolve_obj(model, *session.hitbox_action_target_obj, true);
  }
  if (!target && !session.hitbox_action_target.empty()) target = resolve_obj(model, session.hitbox_action_target, true);
  if (!target) return;
  const std::string key = obj_key(*target);
  session.hitbox_action_target_obj = key;
  session.hitbox_action_target = key;
  select_target_alone(model, session, key);
}

void begin_hitbox_state_picking(Session& session) {
  if (!session.hitbox_action_mode) return;
  session.hitbox_state_picking = true;
  sprites::mark(session, sprites::STATES);
  say("Pick a destination State anywhere in the tree (Back / enter / breadcrumb), then Set Action");
}

// The destination comes from the first source that has a name: the picked name, the selected row,
// the multi-selected rows, then the last name of the current branch. A refusal leaves the mode on
// so the user can pick again.
bool apply_hitbox_action_set_state(EditorModel& model, Session& session) {
  EditorObject* target = hitbox_action_target_obj(model, session);
  if (!target) {
    say("Set Action: no hitbox target (re-select hitbox + Click)");
    return false;
  }
  session.hitbox_state_picking = true;
  std::string dest(trim(session.link_state_name));
  const auto& rows = model.listable_states();
  // An index outside the rows gives an empty name, which covers the -1 that stands for no selected
  // state.
  const auto row_name = [&](int i) {
    return i >= 0 && i < static_cast<int>(rows.size()) ? std::string(trim(rows[static_cast<size_t>(i)]->name))
                                                       : std::string();
  };
  if (dest.empty()) dest = row_name(session.selected_state);
  // `dest.empty()` is part of the loop condition, so the first row with a usable name ends the
  // search.
  for (auto it = session.multi_states.begin(); dest.empty() && it != session.multi_states.end(); ++it) {
    dest = row_name(*it);
  }
  if (dest.empty()) {
    const std::vector<std::string> branch = model.branch_names();
    // With no row picked, the last state on the branch is meant; this is how going Back to an
    // ancestor selects it.
    if (!branch.empty()) dest = std::string(trim(branch.back()));
  }
  if (dest.empty()) {
    say("Set Action: select a destination state first (single-click a States row, or Back to an ancestor)");
    return false;
  }
  // link_hitbox_navigate refuses only an empty name, so whether the state exists has to be checked
  // here.
  if (!model.find_state_path_by_name(dest)) {
    say("Set Action: state '" + dest + "' not found in project");
    return false;
  }
  const std::string ev = session.hitbox_action_event;
  const bool ok = link_hitbox_navigate(model, target, dest, ev);
  if (ok) finish(session, ev, "navigate → '" + dest + "'");
  return ok;
}

bool apply_hitbox_action_set_condition(EditorModel& model, Session& session) {
  EditorObject* target = hitbox_action_target_obj(model, session);
  if (!target) {
    say("Set Action: no hitbox target");
    return false;
  }
  // The set links a condition once even when it is both the selected one and part of the
  // multi-selection, and it fixes the order of the records by name.
  std::set<std::string> names;
  for (const std::string& n : session.multi_conditions) {
    if (!trim(n).empty()) names.insert(std::string(trim(n)));
  }
  if (model.selected_condition && !trim(*model.selected_condition).empty()) {
    names.insert(std::string(trim(*model.selected_condition)));
  }
  if (names.empty()) {
    say("Set Action: select one or more condition rows first");
    return false;
  }
  // Only on and off are possible from this route; any mode other than "off" counts as on.
  const std::string mode = ascii_lower(session.link_cond_mode) == "off" ? "off" : "on";
  const std::string ev = session.hitbox_action_event;
  bool any = false;
  // The call stands to the left of `|| any` on purpose: the other way round, the first success
  // would skip the remaining conditions.
  for (const std::string& n : names) any = link_hitbox_condition(model, target, n, mode, ev) || any;
  if (any) finish(session, ev, std::string(mode == "on" ? "Enable " : "Disable ") + format_list_of(names));
  return any;
}

// Arguments that are given take precedence over the name and value kept in the session.
bool apply_hitbox_action_set_variable(EditorModel& model, Session& session, std::optional<std::string> variable_name,
                                      std::optional<Json> value) {
  EditorObject* target = hitbox_action_target_obj(model, session);
  if (!target) {
    say("Set Action: no hitbox target");
    return false;
  }
  const std::string vname(trim(variable_name ? *variable_name : session.link_var_name));
  if (vname.empty()) {
    say("Set Action: pick a variable integer chip first");
    return false;
  }
  const Json v = value ? *value : Json(session.link_var_value);
  // Checked here as well as in the link function, so a bad value gets its own log line.
  const std::optional<long long> iv = whole_value(v);
  if (!iv) {
    say("Set Action: invalid variable value");
    return false;
  }
  const std::string ev = session.hitbox_action_event;
  const bool ok = link_hitbox_variable(model, target, vname, *iv, ev);
  // An unknown variable makes the link fail; the mode then stays on and another can be picked.
  if (ok) finish(session, ev, vname + " = " + std::to_string(*iv));
  return ok;
}

bool open_hitbox_actions_modal(EditorModel& model, Session& session) {
  // The host may open the dialog itself while assigning; the mode never outlives the opening.
  if (session.hitbox_action_mode) end_hitbox_action_mode(session, true);
  EditorObject* object = selected_hitbox_object(model, &session);
  if (!object) {
    say("Actions: select a hitbox first");
    sprites::mark(session, sprites::STATES);
    return false;
  }
  session.hitbox_actions_draft.clear();
  for (const Json& a : object->hitbox_actions) {
    // Entries that are not records are left out, so an index in the dialog counts records only.
    if (a.is_object()) session.hitbox_actions_draft.push_back(a);
  }
  session.hitbox_actions_scroll = 0;
  session.modal = std::string(HITBOX_ACTIONS_MODAL);
  // The object's key travels in modal_kind behind "obj:", and delete_hitbox_action_at reads it
  // back from there, so a later change of selection does not redirect the dialog.
  session.modal_kind = "obj:" + obj_key(*object);
  session.modal_title = "Actions - " + object->name;
  sprites::mark(session, sprites::MODAL, sprites::STATES);
  say("actions menu: " + object->name + " (" + std::to_string(session.hitbox_actions_draft.size()) + " action(s))");
  return true;
}

// `index` counts within the draft, not the object's own list. Nothing happens unless the Actions
// dialog is the open one and its object still resolves.
bool delete_hitbox_action_at(EditorModel& model, Session& session, long long index) {
  if (session.modal != HITBOX_ACTIONS_MODAL) return false;
  const std::string_view kind = session.modal_kind;
  EditorObject* object = kind.starts_with("obj:") ? resolve_obj(model, kind.substr(4)) : nullptr;
  if (!object) {
    say("Actions: target missing");
    return false;
  }
  auto& draft = session.hitbox_actions_draft;
  if (index < 0 || index >= static_cast<long long>(draft.size())) return false;
  // The label is made before the erase, because afterwards the index names another record or none.
  const std::string label = sprites::format_hitbox_action_label(draft[static_cast<size_t>(index)]);
  draft.erase(draft.begin() + index);
  // No OK step: what is left is written at once.
  object->hitbox_actions = draft;
  // Keeps the scroll on an existing row: at scroll 2 of three actions, deleting one leaves two and
  // moves it to 1. With none left the inner max gives 0 instead of -1, keeping the clamp's bounds
  // in order.
  session.hitbox_actions_scroll =
      std::clamp(session.hitbox_actions_scroll, 0, std::max(0, static_cast<int>(draft.size()) - 1));
  say("deleted action [" + std::to_string(index) + "] " + label);
  sprites::mark(session, sprites::MODAL, sprites::STATES, sprites::SCENE);
  return true;
}

}  // namespace morlo::actions

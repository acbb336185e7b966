// designer/actions/clipboard.cpp — copy and paste of states, conditions and objects.
#include "designer/actions/clipboard.h"

#include <algorithm>
#include <optional>

#include "common/log.h"
#include "common/numbers.h"
#include "designer/actions/conventions.h"
#include "designer/actions/list_drag.h"
#include "designer/model/bind_groups.h"
#include "designer/model/object_ops.h"
#include "designer/model/project_document.h"
#include "designer/model/text_rules.h"
#include "designer/scene/object_geometry.h"
#include "designer/sprites/bottom_layout.h"
#include "designer/sprites/dirty.h"

namespace morlo::actions {

namespace {

using model::trim;
using sprites::mark;
namespace flag = sprites;

// Copies the selected states, conditions or objects into the session's clipboard as JSON records
// and builds new items from them on paste. copy_selection and paste_clipboard are the guarded
// entry points: one chooses by list focus, the other by the kind stored at copy time. A paste
// gives states and conditions names that are free in the destination, and objects new group ids.
// It then selects the new items, marks the views for redraw and reveals the last one. A record
// that fails is logged and skipped, and the result counts those that succeeded.
void say(std::string_view text) { log_line("clipboard", text); }

// Times of the last accepted copy and paste, shared by all sessions in the process; empty means
// that nothing has been accepted yet.
std::optional<Ticks> last_copy;
std::optional<Ticks> last_paste;

std::string error_text(const std::exception& e) { return e.what(); }

// At the forest root: makes sure a state exists and enters the first root. False when still there.
bool enter_a_state(EditorModel& model) {
  if (!model.at_forest_root()) return true;
  // A state has to exist before index 0 can be selected, so this order matters.
  model.ensure_has_state();
  model.select_state(0);
  return !model.at_forest_root();
}

std::string names_list(const std::vector<std::string>& names) { return format_list(names); }

}  // namespace

// Filters out a copy or paste that follows the previous one too closely. The two slots are timed
// apart, so a paste right after a copy passes, and any other slot name is accepted without timing.
bool action_guard(std::string_view slot) {
  std::optional<Ticks>* last = slot == "copy" ? &last_copy : slot == "paste" ? &last_paste : nullptr;
  if (!last) return true;
  const Ticks now = now_ticks();
  // A blocked call returns before the time is stored, so the interval runs from the last accepted
  // call and repeated presses do not extend it.
  if (*last && guard_blocks(now - **last, CLIPBOARD_GUARD)) return false;
  *last = now;
  return true;
}

// With both times empty, the next copy and the next paste are accepted whatever the clock says.
void reset_action_guards() {
  last_copy.reset();
  last_paste.reset();
}

// The list that was focused last wins. Without a known focus, selected states come before selected
// conditions, and objects are the fallback even when none is selected.
std::string clipboard_focus(const Session& session) {
  const std::string& f = session.last_list_focus;
  if (f == "state" || f == "cond" || f == "obj") return f;
  if (!session.multi_states.empty() || session.selected_state >= 0) return "state";
  if (!session.multi_conditions.empty()) return "cond";
  return "obj";
}

// Joins the multi-selection with the single selected row. The set removes duplicates and gives
// ascending order, and indices outside the present list are dropped, so callers can index the rows
// directly.
std::vector<int> selected_state_indices(EditorModel& model, const Session& session) {
  std::set<int> picked = session.multi_states;
  if (session.selected_state >= 0) picked.insert(session.selected_state);
  const int n = static_cast<int>(model.listable_states().size());
  std::vector<int> out;
  for (int i : picked) {
    if (i >= 0 && i < n) out.push_back(i);
  }
  return out;
}

// The names come out in the set's sorted order, not in the list's order. Names no longer among the
// current state's conditions are dropped.
std::vector<std::string> selected_condition_names(EditorModel& model, const Session& session) {
  // This return must come before current() is used, because at the forest root no state has been
  // entered.
  if (model.at_forest_root()) return {};
  std::set<std::string> picked = session.multi_conditions;
  if (model.selected_condition) picked.insert(*model.selected_condition);
  const auto& conds = model.current().conditions;
  std::vector<std::string> out;
  for (const std::string& n : picked) {
    if (!n.empty() && std::any_of(conds.begin(), conds.end(), [&](const auto& c) { return c.name == n; })) {
      out.push_back(n);
    }
  }
  return out;
}

// Returns the trimmed base if it is free, otherwise adds a number counting from 2: with Door and
// Door 2 taken, the result is Door 3. It does not record the result, so a caller naming several
// items must add each name to taken itself.
std::string unique_among(std::string_view base, const std::set<std::string>& taken) {
  std::string b(trim(base));
  if (b.empty()) b = "Item";
  if (!taken.contains(b)) return b;
  for (long long i = 2;; ++i) {
    std::string candidate = b + " " + std::to_string(i);
    if (!taken.contains(candidate)) return candidate;
  }
}

// Redirects navigate actions in a pasted tree to the new names of states pasted with it, rewriting
// to_state in place. It visits the state itself and all its descendants.
void remap_navigate_in_state(model::EditorState& tree, const std::map<std::string, std::string>& renamed) {
  // An explicit stack: a pasted tree is as deep as the document it came from.
  std::vector<model::EditorState*> open = {&tree};
  while (!open.empty()) {
    model::EditorState* state = open.back();
    open.pop_back();
    for (const model::ObjectPtr& object : state->objects) {
      for (Json& action : object->hitbox_actions) {
        if (!action.is_object()) continue;
        const auto type = action.find("type");
        // The type is matched without regard to case, and actions that lack a text type are passed
        // over instead of raising an error.
        if (type == action.end() || !type->is_string() || model::ascii_lower(type->get<std::string>()) != "navigate") {
          continue;
        }
        const auto to = action.find("to_state");
        if (to == action.end() || !to->is_string()) continue;
        const auto hit = renamed.find(std::string(trim(to->get_ref<const std::string&>())));
        // A target that is not in the map was not part of this paste, so the action keeps its
        // destination.
        if (hit != renamed.end()) *to = hit->second;
      }
    }
    for (const auto& child : state->children) open.push_back(child.get());
  }
}

// The cursor counts only while both coordinates lie in [0, 1500). If either is outside, both are
// replaced by the centre: x = 1500 with y = 20 gives (750, 750).
model::Point2 paste_anchor_xy(const Session& session) {
  const double x = session.cursor_x, y = session.cursor_y;
  if (x >= 0 && x < 1500 && y >= 0 && y < 1500) return {x, y};
  return {750, 750};
}

int copy_selection(EditorModel& model, Session& session) {
  // Only this entry point applies the copy guard; a direct call to copy_states, copy_conditions or
  // copy_objects is not timed.
  if (!action_guard("copy")) return 0;
  const std::string focus = clipboard_focus(session);
  if (focus == "state") return copy_states(model, session);
  if (focus == "cond") return copy_conditions(model, session);
  return copy_objects(model, session);
}

int copy_states(EditorModel& model, Session& session) {
  const std::vector<int> indices = selected_state_indices(model, session);
  if (indices.empty()) {
    say("copy states: nothing selected");
    return 0;
  }
  // Cleared only after the selection proved non-empty, so a copy with nothing selected keeps the
  // earlier clipboard.
  session.clipboard.clear();
  session.clipboard_kind = "states";
  std::vector<std::string> names;
  auto& rows = model.listable_states();
  for (int i : indices) {
    try {
      // The indices were checked against this same list in selected_state_indices, so the access
      // stays in range.
      const model::EditorState& state = *rows[static_cast<size_t>(i)];
      session.clipboard.push_back(model::state_to_dict(state));
      // Added after the record is stored, so the names, and the count returned, cover only what
      // reached the clipboard.
      names.push_back(state.name.empty() ? "?" : state.name);
    } catch (const std::exception& e) {
      say("copy state[" + std::to_string(i) + "]: " + error_text(e));
    }
  }
  say("copied " + std::to_string(names.size()) + " state(s): " + names_list(names));
  return static_cast<int>(names.size());
}

int copy_conditions(EditorModel& model, Session& session) {
  if (model.at_forest_root()) {
    say("copy conditions: need a state");
    return 0;
  }
  // Names outside the current state are already filtered out here, which is why the search below
  // can use its result without testing for the end.
  const std::vector<std::string> names = selected_condition_names(model, session);
  if (names.empty()) {
    say("copy conditions: nothing selected");
    return 0;
  }
  session.clipboard.clear();
  session.clipboard_kind = "conditions";
  std::vector<std::string> copied;
  for (const std::string& n : names) {
    try {
      const auto& conds = model.current().conditions;
      const auto c = std::find_if(conds.begin(), conds.end(), [&](const auto& x) { return x.name == n; });
      session.clipboard.push_back(model::condition_to_dict(*c));
      copied.push_back(n);
    } catch (const std::exception& e) {
      say("copy condition '" + n + "': " + error_text(e));
    }
  }
  say("copied " + std::to_string(copied.size()) + " condition(s): " + names_list(copied));
  return static_cast<int>(copied.size());
}

int copy_objects(EditorModel& model, Session& session) {
  // Works from a snapshot of keys, each of which is looked up again below. A key that no longer
  // resolves to an object is skipped without a log line.
  const KeySet keys = selection_snapshot(model, session);
  if (keys.empty()) {
    say("copy objects: nothing selected");
    return 0;
  }
  session.clipboard.clear();
  session.clipboard_kind = "objects";
  std::vector<std::string> items;
  for (const std::string& key : keys) {
    try {
      const EditorObject* object = resolve_obj(model, key);
      if (!object) continue;
      session.clipboard.push_back(model::object_to_dict(*object));
      items.push_back(object->kind + ":" + object->name);
    } catch (const std::exception& e) {
      say("copy " + escape_log_text(key) + ": " + error_text(e));
    }
  }
  say("copied " + std::to_string(items.size()) + " object(s): " + names_list(items));
  return static_cast<int>(items.size());
}

int paste_clipboard(EditorModel& model, Session& session) {
  if (!action_guard("paste")) return 0;
  // The guard has already stored the time by now, so even a paste from an empty clipboard starts a
  // new guard interval.
  if (session.clipboard.empty()) {
    say("paste: empty");
    return 0;
  }
  if (session.clipboard_kind == "states") return paste_states(model, session);
  if (session.clipboard_kind == "conditions") return paste_conditions(model, session);
  // Any kind other than states or conditions is handled as objects.
  return paste_objects(model, session);
}

int paste_states(EditorModel& model, Session& session) {
  // The path is clamped first because the list of states fetched next depends on where the model
  // stands.
  model.state_path = model.clamp_path(model.state_path);
  auto& dest = model.listable_states();
  // Starts with the names already in the destination and grows with each pasted one. Two records
  // named Menu pasted beside an existing Menu become Menu 2 and Menu 3.
  std::set<std::string> taken;
  for (const auto& s : dest) taken.insert(s->name);
  std::map<std::string, std::string> renamed;
  std::vector<int> indices;
  std::vector<std::string> names;
  for (const Json& record : session.clipboard) {
    std::unique_ptr<model::EditorState> tree;
    try {
      // Decoding happens before any list is touched, so a bad record leaves neither a row nor a
      // taken name behind.
      tree = model::state_from_dict(record);
    } catch (const std::exception& e) {
      say("paste state decode: " + error_text(e));
      continue;
    }
    const std::string old_name = tree->name.empty() ? "State" : tree->name;
    const std::string new_name = unique_among(old_name, taken);
    taken.insert(new_name);
    // Recorded even when the name did not change; the later remap then writes back the same name.
    renamed[old_name] = new_name;
    tree->name = new_name;
    dest.push_back(std::move(tree));
    indices.push_back(static_cast<int>(dest.size()) - 1);
    names.push_back(new_name);
  }
  // Runs only after all the states are in place, since a state may navigate to one that was pasted
  // after it. If A leads to B and B became B 2, the pasted A now leads to B 2.
  for (int i : indices) remap_navigate_in_state(*dest[static_cast<size_t>(i)], renamed);
  if (indices.empty()) {
    say("paste states: failed");
    return 0;
  }
  // The new rows replace the former selection, and the last of them becomes the single selected
  // row. A paste that produced nothing returned earlier and left the selection alone.
  session.multi_states = std::set<int>(indices.begin(), indices.end());
  session.selected_state = indices.back();
  session.last_list_focus = "state";
  session.link_state_name = names.back();
  reveal_bottom_new_row(session, sprites::COL_STATES, indices.back(), static_cast<int>(dest.size()),
                        "state:" + std::to_string(indices.back()), names.back());
  mark(session, flag::STATES, flag::SCENE);
  say("pasted " + std::to_string(names.size()) + " state(s): " + names_list(names));
  return static_cast<int>(names.size());
}

int paste_conditions(EditorModel& model, Session& session) {
  // Conditions belong to a state, so a paste at the forest root first enters the first state,
  // creating one if needed.
  if (!enter_a_state(model)) {
    say("paste conditions: need a state");
    return 0;
  }
  // Fetched only after a state has been entered, because current() depends on that.
  auto& conds = model.current().conditions;
  std::set<std::string> taken;
  for (const auto& c : conds) taken.insert(c.name);
  std::vector<std::string> names;
  for (const Json& record : session.clipboard) {
    model::EditorCondition c;
    try {
      c = model::condition_from_dict(record);
    } catch (const std::exception& e) {
      say("paste condition decode: " + error_text(e));
      continue;
    }
    // A blank name is replaced here so that it starts from Cond and not from the general Item
    // fallback in unique_among.
    c.name = unique_among(trim(c.name).empty() ? "Cond" : c.name, taken);
    // Pasted conditions start inactive, whatever the copied record says, so the paste does not
    // switch them on.
    c.active = false;
    taken.insert(c.name);
    names.push_back(c.name);
    // The move comes last because the name is still read by the two lines above.
    conds.push_back(std::move(c));
  }
  if (names.empty()) {
    say("paste conditions: failed");
    return 0;
  }
  model.selected_condition = names.back();
  session.multi_conditions = std::set<std::string>(names.begin(), names.end());
  session.last_list_focus = "cond";
  const int n = static_cast<int>(conds.size());
  reveal_bottom_new_row(session, sprites::COL_CONDITIONS, n - 1, n, "cond:" + names.back(), names.back());
  mark(session, flag::STATES, flag::SCENE);
  say("pasted " + std::to_string(names.size()) + " condition(s): " + names_list(names));
  return static_cast<int>(names.size());
}

int paste_objects(EditorModel& model, Session& session) {
  // Repeated from paste_clipboard for callers that come here directly, and done before
  // enter_a_state can create or select a state.
  if (session.clipboard.empty()) {
    say("paste: empty");
    return 0;
  }
  if (!enter_a_state(model)) {
    say("paste: need a state");
    return 0;
  }
  std::vector<EditorObject*> clones;
  for (const Json& record : session.clipboard) {
    try {
      const EditorObject source = model::object_from_dict(record);
      EditorObject* clone = model::clone_object(model, &source);
      // A missing clone is turned into an exception so that it is logged and skipped by the same
      // handler as a decoding error.
      if (!clone) throw std::runtime_error("no clone made");
      clones.push_back(clone);
    } catch (const std::exception& e) {
      say("paste clone failed: " + error_text(e));
    }
  }
  if (clones.empty()) {
    say("paste: failed");
    return 0;
  }
  // Each copied group gets a fresh id, allocated while the clones still hold their old ids so a new
  // id never meets an old one.
  std::vector<std::string> old_groups;
  // The old ids are saved because the loop below overwrites them while it still needs them to find
  // the other members of a group.
  for (EditorObject* c : clones) old_groups.emplace_back(trim(c->bind_group));
  std::set<std::string> regrouped;
  for (size_t i = 0; i < clones.size(); ++i) {
    const std::string& old = old_groups[i];
    // Objects without a group stay without one, and a group already handled is not given a second
    // id. Old ids g1, g1, blank, g2 lead to one fresh id for the first two, none for the third and
    // another for the fourth.
    if (old.empty() || regrouped.contains(old)) continue;
    regrouped.insert(old);
    const std::string fresh = model::alloc_bind_group(model);
    // Starting at i is enough, since an earlier member would already have put this id in
    // regrouped.
    for (size_t j = i; j < clones.size(); ++j) {
      if (old_groups[j] == old) clones[j]->bind_group = fresh;
    }
  }
  // Runs after the new ids are set, because a group copied only in part can leave a clone alone
  // under its fresh id.
  model::prune_singleton_bind_groups(model);

  std::optional<model::Point2> anchor;
  // When the option is off, anchor stays empty and the clones keep the copied position. The log
  // message below is chosen by the same test.
  if (session.paste_at_cursor) {
    std::optional<model::Point2> centre = scene::group_aabb_center(clones);
    if (!centre) {
      // Without a bounding box, the mean of the object centres stands in. The division is sound
      // because an empty clone list returned earlier.
      model::Point2 sum;
      for (EditorObject* c : clones) {
        const model::Point2 p = scene::object_center_xy(*c);
        sum.x += p.x, sum.y += p.y;
      }
      centre = model::Point2{sum.x / static_cast<double>(clones.size()), sum.y / static_cast<double>(clones.size())};
    }
    anchor = paste_anchor_xy(session);
    // The offset is rounded once and shared by all clones, which keeps their spacing. From a
    // centre at x = 200.5 to a cursor at x = 300 the difference 99.5 becomes 100, the even
    // neighbour.
    const double dx = round_half_even(anchor->x - centre->x), dy = round_half_even(anchor->y - centre->y);
    if (dx != 0 || dy != 0) {
      for (EditorObject* c : clones) {
        try {
          // The snapshot is taken from each clone just before its move, so the offset is applied
          // to its present position. An error on one clone does not stop the others.
          scene::apply_object_delta(*c, scene::object_pos_snapshot(*c), dx, dy);
        } catch (const std::exception& e) {
          say("paste offset " + c->name + ": " + error_text(e));
        }
      }
    }
  }

  std::vector<std::string> keys;
  for (EditorObject* c : clones) keys.push_back(obj_key(*c));
  select_objects(model, session, keys, {.primary = keys.back(), .additive = false, .expand_binds = false});
  // Set directly after select_objects so that the selection ends as exactly the pasted keys, with
  // the last one as the primary object.
  session.multi_objects = KeySet(keys.begin(), keys.end());
  model.selected_object = keys.back();
  mark(session, flag::SCENE, flag::SELECTED, flag::STATES);

  const std::vector<std::string> active = model.active_condition_names();
  const std::string tags = active.empty() ? "(base state)" : format_list(active);
  const std::string n = std::to_string(clones.size());
  if (anchor) {
    // The anchor is a double, so it is rounded to whole numbers for the log text only.
    const auto whole = [](double v) { return std::to_string(static_cast<long long>(round_half_even(v))); };
    say("pasted " + n + " object(s) at cursor (" + whole(anchor->x) + "," + whole(anchor->y) + ") tags=" + tags +
        ": " + format_list(keys));
  } else {
    say("pasted " + n + " object(s) same-pose tags=" + tags + ": " + format_list(keys));
  }
  reveal_new_object_in_bottom(model, session, *clones.back());
  return static_cast<int>(clones.size());
}

// Flips the mode that paste_objects reads and returns the new setting. It affects later pastes
// only; objects already pasted stay where they are.
bool toggle_paste_at_cursor(Session& session) {
  session.paste_at_cursor = !session.paste_at_cursor;
  mark(session, flag::HEADER, flag::CREATE, flag::SELECTED);
  say(std::string("paste-at-cursor ") + (session.paste_at_cursor ? "ON (center at mouse)" : "OFF (same pose)"));
  return session.paste_at_cursor;
}

}  // namespace morlo::actions

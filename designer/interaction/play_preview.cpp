// designer/interaction/play_preview.cpp — Play-mode hover and press.
#include "designer/interaction/play_preview.h"

#include <algorithm>
#include <exception>
#include <string>

#include "common/json.h"
#include "common/log.h"
#include "designer/interaction/play_lists.h"
#include "designer/model/records.h"
#include "designer/scene/picking.h"
#include "designer/sprites/dirty.h"

namespace morlo::interaction {

namespace {

// Turns pointer moves and presses in the running preview into hitbox actions and variable input. A
// move compares the hover-action hitboxes under the cursor with the set stored in the session, and
// runs actions only when that set changes. A snapshot taken on entering lets hover effects be
// rolled back on leaving, on moving to other hitboxes, or before a click. A press then goes to a
// list lying above the hitbox, and otherwise to variable input followed by click actions.
constexpr double SCENE_EDGE = 1500.0;

// The upper edges are exclusive: 1499.9 is inside and 1500 is not.
bool in_scene(double x, double y) { return x >= 0 && x < SCENE_EDGE && y >= 0 && y < SCENE_EDGE; }

std::string error_text(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "unknown error";
  }
}

std::string path_text(const std::vector<int>& path) {
  std::string out = "[";
  for (size_t i = 0; i < path.size(); ++i) out += (i ? ", " : "") + std::to_string(path[i]);
  return out + "]";
}

std::string whole(double v) { return std::to_string(static_cast<long long>(sprites::as_pos(v))); }

// The per-frame scratch of the hover pass, reused so a resting cursor allocates nothing.
struct HoverScratch {
  std::vector<EditorObject*> stack;
  std::vector<EditorObject*> hover;
  std::string key;
};
// One instance per thread, whose buffers keep their capacity between calls. The contents last only
// until the next hover pass.
HoverScratch& scratch() {
  static thread_local HoverScratch s;
  return s;
}

// Whether the keys of `now` are exactly the stored set, without building a new set.
bool same_set(const std::vector<EditorObject*>& now, const std::set<std::string>& prev, std::string& key) {
  size_t distinct = 0;
  for (size_t i = 0; i < now.size(); ++i) {
    key.assign(now[i]->kind);
    key.append(model::OBJECT_KEY_SEP);
    key.append(now[i]->name);
    if (!prev.contains(key)) return false;
    bool repeat = false;
    for (size_t j = 0; j < i && !repeat; ++j) repeat = now[j]->kind == now[i]->kind && now[j]->name == now[i]->name;
    if (!repeat) ++distinct;
  }
  return distinct == prev.size();
}

}  // namespace

bool object_has_event_actions(EditorModel& model, const EditorObject* object, std::string_view event) {
  // An empty event name is read as "click".
  return EditorModel::hitbox_has_event_actions(object, event.empty() ? std::string_view("click") : event);
}

bool object_has_hover_actions(EditorModel& model, const EditorObject* object) {
  return object_has_event_actions(model, object, "hover");
}

// Searches from the top down and remembers the topmost hitbox as a fallback. If A without click
// actions covers B with them, preferring "click" returns B; if neither has any, A is returned.
// With no preferred event, ignoring the gates favours hover actions, and applying them takes the
// topmost hitbox.
EditorObject* scene_hitbox_at(EditorModel& model, double x, double y, bool ignore_var_gates,
                              std::optional<std::string_view> prefer_event) {
  if (model.at_forest_root()) return nullptr;
  const std::vector<EditorObject*> stack =
      scene::objects_at_point(model, x, y, ignore_var_gates ? scene::PickGates::Ignore : scene::PickGates::Apply);
  EditorObject* top = nullptr;
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    if (!(*it)->has_hitbox) continue;
    if (!top) top = *it;
    if (prefer_event) {
      if (object_has_event_actions(model, *it, *prefer_event)) return *it;
    } else if (ignore_var_gates) {
      if (object_has_hover_actions(model, *it)) return *it;
    } else {
      return *it;
    }
  }
  return top;
}

void hover_hitboxes_under(EditorModel& model, double x, double y, std::vector<EditorObject*>& out) {
  // The scratch stack is a different buffer from the hover list that play_mode_hover passes as
  // out; sharing one would clear the stack before it is read.
  std::vector<EditorObject*>& stack = scratch().stack;
  scene::objects_at_point(model, x, y, scene::PickGates::Ignore, stack);
  out.clear();
  for (EditorObject* o : stack) {
    if (o->has_hitbox && object_has_hover_actions(model, o)) out.push_back(o);
  }
}

bool play_mode_hover(EditorModel& model, Session& session, double mx, double my) {
  HoverScratch& s = scratch();
  s.hover.clear();
  const bool inside = in_scene(mx, my);
  if (inside) hover_hitboxes_under(model, mx, my, s.hover);
  bool changed = false;

  if (!same_set(s.hover, session.play_hover_set, s.key)) {
    try {
      if (s.hover.empty()) {
        if (session.play_hover_undo) {
          // Moved out and reset before restoring, so a throw cannot leave a used snapshot behind.
          const model::HoverUndoSnapshot snap = std::move(*session.play_hover_undo);
          session.play_hover_undo.reset();
          changed = model.restore_hover_undo(snap) || changed;
        }
        // Leave actions run after the rollback, which would otherwise wipe out what they set. Keys
        // are resolved afresh, and those that no longer resolve are skipped.
        for (const std::string& k : session.play_hover_set) {
          if (EditorObject* o = actions::resolve_obj(model, k, true); o && model.run_hitbox_actions(o, "leave")) {
            changed = true;
          }
        }
      } else {
        // Only entering from no hover, or lacking a snapshot, records a new baseline. Moving
        // between hitboxes rewinds to the old one: if A raised a variable from 0 to 1, B's actions
        // start from 0 again.
        if (session.play_hover_set.empty() || !session.play_hover_undo) {
          session.play_hover_undo = model.snapshot_hover_undo();
        } else {
          model.restore_hover_undo(*session.play_hover_undo);
        }
        // Bottom to top, so the topmost hitbox's value stands where several set the same variable.
        for (EditorObject* o : s.hover) model.run_hitbox_actions(o, "hover");
        changed = true;
      }
    } catch (...) {
      log_line("play", "hover set: " + error_text(std::current_exception()));
      session.play_hover_undo.reset();
    }
    // Updated even after a failure above, so a throwing action is not retried on every pass while
    // the cursor rests.
    session.play_hover_set.clear();
    for (EditorObject* o : s.hover) session.play_hover_set.insert(actions::obj_key(*o));
    session.play_hover_hitbox = s.hover.empty() ? std::string() : actions::obj_key(*s.hover.back());
  }

  // Without hover actions in play, the variable input still gets the hitbox under the cursor, or
  // no name when there is none or the cursor is outside the scene.
  if (s.hover.empty()) {
    try {
      EditorObject* under = inside ? scene_hitbox_at(model, mx, my, true) : nullptr;
      std::optional<std::string_view> name;
      if (under) name = under->name;
      if (model.apply_variable_hitbox_input(name, false)) changed = true;
    } catch (...) {
      log_line("play", "var hover: " + error_text(std::current_exception()));
    }
  }
  if (changed) sprites::mark(session, sprites::SCENE, sprites::STATES);
  return changed;
}

// Returns true for every press inside the scene, including one that hits nothing.
bool play_mode_click(EditorModel& model, Session& session, double mx, double my) {
  if (!in_scene(mx, my)) return false;
  // Rolls hover effects back before the click acts. Dropping the snapshot also matters: restoring
  // it later would undo the click's own changes, whereas the next hover pass now takes a fresh
  // one.
  if (!session.play_hover_set.empty()) {
    try {
      if (session.play_hover_undo) model.restore_hover_undo(*session.play_hover_undo);
    } catch (...) {
      log_line("play", "hover set: " + error_text(std::current_exception()));
    }
    session.play_hover_undo.reset();
    session.play_hover_set.clear();
    session.play_hover_hitbox.clear();
  }

  const std::vector<EditorObject*> stack = scene::objects_at_point(model, mx, my, scene::PickGates::Ignore);
  EditorObject* hit = scene_hitbox_at(model, mx, my, true, "click");

  // A list drawn above the hitbox (and not the hitbox itself) takes the press first.
  std::ptrdiff_t list_at = -1, hit_at = -1;
  for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(stack.size()) - 1; i >= 0; --i) {
    if (list_at < 0 && stack[static_cast<size_t>(i)]->kind == model::KIND_LIST) list_at = i;
    if (hit_at < 0 && stack[static_cast<size_t>(i)] == hit) hit_at = i;
  }
  // Higher indices lie nearer the top. A list at 2 yields to a hitbox at 4 but goes before one at
  // 1; equal indices mean the list is itself the hitbox.
  const bool hitbox_on_top = hit && hit_at >= list_at;
  if (list_at >= 0 && !hitbox_on_top) {
    try {
      // The scrollbar is tried before the rows, so pressing it does not also pick the row at that
      // height.
      if (play_mode_list_scrollbar_press(model, session, mx, my)) return true;
    } catch (...) {
      log_line("play", "list scrollbar: " + error_text(std::current_exception()));
    }
    try {
      // Starts at the topmost list and tries lower ones in turn. If none takes the press, it goes
      // on to the hitbox.
      for (std::ptrdiff_t i = list_at; i >= 0; --i) {
        EditorObject& o = *stack[static_cast<size_t>(i)];
        if (o.kind != model::KIND_LIST) continue;
        if (try_friends_search_click(model, session, o, mx, my) || try_list_dropdown_click(model, session, o, mx, my)) {
          sprites::mark(session, sprites::SCENE, sprites::SELECTED);
          return true;
        }
      }
    } catch (...) {
      log_line("play", "list click: " + error_text(std::current_exception()));
    }
  }

  bool changed = false;
  try {
    std::optional<std::string_view> name;
    if (hit) name = hit->name;
    // Applied before the click actions, so they run on the updated state; a miss passes no name.
    if (model.apply_variable_hitbox_input(name, true)) changed = true;
  } catch (...) {
    log_line("play", "var hitbox: " + error_text(std::current_exception()));
  }
  if (hit) {
    try {
      if (model.run_hitbox_actions(hit, "click")) {
        changed = true;
        log_line("play", "hitbox '" + hit->name + "' click actions ran → path=" + path_text(model.state_path));
      } else {
        log_line("play", "hitbox '" + hit->name + "' has no click actions (acts=" +
                             dump_json(Json(hit->hitbox_actions), -1) + ")");
      }
    } catch (...) {
      log_line("play", "hitbox actions: " + error_text(std::current_exception()));
    }
  } else {
    log_line("play", "click miss at (" + whole(mx) + "," + whole(my) + ")");
  }
  // A press that changed nothing keeps the object selection.
  if (changed) {
    actions::clear_object_selection(model, session);
    sprites::mark(session, sprites::SCENE, sprites::STATES, sprites::SELECTED, sprites::CREATE);
  }
  return true;
}

}  // namespace morlo::interaction

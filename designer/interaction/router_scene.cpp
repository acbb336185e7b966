// designer/interaction/router_scene.cpp — presses on the scene: hide assignment, the marquee, click
// selection with bind partners, the start of a body drag and of a textbox edit, binding and
// unbinding; and the move and release halves of the body drag.
#include <algorithm>
#include <vector>

#include "common/log.h"
#include "designer/actions/conventions.h"
#include "designer/actions/edit_commit.h"
#include "designer/actions/state_index.h"
#include "designer/interaction/drags.h"
#include "designer/interaction/placement.h"
#include "designer/interaction/press_router.h"
#include "designer/interaction/router_branches.h"
#include "designer/model/bind_groups.h"
#include "designer/model/object_ops.h"
#include "designer/scene/object_geometry.h"
#include "designer/scene/picking.h"
#include "designer/sprites/dirty.h"
#include "designer/sprites/session.h"

namespace morlo::interaction {

namespace detail {

namespace {

namespace hk = sprites::hit_kind;
using sprites::mark;

std::string selected_keys(const Session& s) { return actions::format_list_of(s.multi_objects); }

std::string primary_text(const EditorModel& model) { return model.selected_object.value_or("None"); }

bool placement_pending(const Session& s) { return sprites::is_placing(s); }

// While a placement is pending, scene presses belong to it and neither select nor drag.
Outcome place(Press& p) {
  return taken(place_or_scene_click(p.model, p.settings, p.session, p.mx, p.my));
}

void start_marquee(Press& p, bool additive, std::string_view line) {
  begin_marquee(p.session, p.mx, p.my, additive);
  if (!line.empty()) log_line("marquee", line);
}

// Callers treat the last element as the topmost object. If the geometry finds nothing, the object
// named by the hit box is used, provided it can be picked, so the box and the geometric test need
// not agree exactly.
std::vector<EditorObject*> stack_under(Press& p) {
  std::vector<EditorObject*> stack = scene::objects_at_point(p.model, p.mx, p.my);
  if (stack.empty() && !p.hit.id.empty()) {
    EditorObject* named = actions::resolve_obj(p.model, p.hit.id);
    if (named != nullptr && scene::is_scene_pickable(p.model, named)) stack.push_back(named);
  }
  return stack;
}

bool is_textbox(const EditorObject* o) { return o != nullptr && o->kind == model::KIND_TEXTBOX; }

void finish_press_marks(Session& s) {
  mark(s, sprites::CREATE_TOOL, sprites::SCENE_GHOST, sprites::SELECTED, sprites::SCENE_SEL);
}

// Tests run from the most specific mode to the plain click: placement, hide assignment, Alt
// marquee, empty stack, multi toggle, then selection with a drag. Each of the first five ends the
// press.
Outcome scene_obj(Press& p) {
  Session& s = p.session;
  EditorModel& m = p.model;
  commit_open_edit(p);
  if (placement_pending(s)) return place(p);
  std::vector<EditorObject*> stack = stack_under(p);
  // Only the topmost object is toggled. With nothing under the cursor the press carries on as an
  // ordinary one.
  if (s.hide_assign_mode && !stack.empty()) {
    const std::string line = actions::apply_hide_when_toggle(m, stack.back());
    // The returned line may carry its own console tag: "[hide] Box1" is split into the tag "hide"
    // and the text "Box1". Other shapes are logged whole under "hide".
    const size_t close = line.find("] ");
    if (line.starts_with("[") && close != std::string::npos) {
      log_line(std::string_view(line).substr(1, close - 1), std::string_view(line).substr(close + 2));
    } else {
      log_line("hide", line);
    }
    mark(s, sprites::STATES, sprites::SELECTED, sprites::SCENE, sprites::SCENE_SEL);
    return taken();
  }
  // Alt starts a marquee even on top of an object, which makes it possible to begin one in a
  // crowded scene; Shift makes it additive.
  if (actions::alt_mod(p.mods)) {
    start_marquee(p, actions::shift_mod(p.mods), "begin (Alt on object)");
    return taken();
  }
  const bool multi = actions::multi_mod(p.mods);
  if (stack.empty()) {
    // With the multi modifier held the old selection stays, since the marquee is going to add to
    // it.
    if (!multi && !actions::selection_snapshot(m, s).empty()) actions::clear_object_selection(m, s);
    start_marquee(p, multi, "");
    return taken();
  }
  EditorObject* top = stack.back();
  const std::string key = actions::obj_key(*top);
  const actions::Ticks now = actions::now_ticks();
  // Compared with the previous click before that record is overwritten below; storing first would
  // make every click look like a double one.
  const bool dbl = s.last_scene_click_name == key &&
                   actions::within_double_click(now - actions::ticks_from_seconds(s.last_scene_click_t),
                                                actions::SCENE_DOUBLE_CLICK);
  s.last_scene_click_t = static_cast<double>(now) / actions::TICKS_PER_SECOND;
  s.last_scene_click_name = key;
  s.selected_tool.reset();
  sprites::clear_place(s);
  // A key left over from an earlier press must not deselect anything when this one ends.
  s.pending_deselect_key.clear();

  // A modifier click only toggles membership and starts no drag.
  if (multi) {
    actions::toggle_object_multi(m, s, key);
    log_line("select", "toggle " + top->kind + ":" + top->name + " multi=" + selected_keys(s) +
                           " primary=" + primary_text(m));
    finish_press_marks(s);
    return taken();
  }

  // Walks the stack from the top down, so the uppermost matching textbox wins even when other
  // objects cover it.
  auto topmost_textbox = [&](bool selected_only) -> EditorObject* {
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
      if (is_textbox(*it) && (!selected_only || actions::is_obj_selected(m, s, **it))) return *it;
    return nullptr;
  };

  // The object that leads the drag of an existing selection: the top one if selected, otherwise
  // the highest selected object under the cursor. That way a selected object can be dragged even
  // when an unselected one covers it.
  EditorObject* drag_primary = nullptr;
  const bool top_selected = actions::is_obj_selected(m, s, *top);
  if (!actions::selection_snapshot(m, s).empty()) {
    if (top_selected) {
      drag_primary = top;
    } else {
      for (auto it = stack.rbegin(); it != stack.rend() && drag_primary == nullptr; ++it)
        if (actions::is_obj_selected(m, s, **it)) drag_primary = *it;
    }
  }

  EditorObject* edit_on = nullptr;
  if (drag_primary != nullptr) {
    const std::string primary_key = actions::obj_key(*drag_primary);
    // Only the primary changes here; the rest of the selection is kept so the whole group moves.
    model::select_object(m, primary_key);
    actions::sync_selection_binds(m, s);
    mark(s, sprites::SELECTED, sprites::SCENE_SEL, sprites::STATES);
    // A selected textbox on top opens with a single click. Otherwise a double click looks for a
    // selected textbox further down.
    edit_on = is_textbox(top) && top_selected ? top : (dbl ? topmost_textbox(true) : nullptr);
    if (edit_on != nullptr) actions::begin_scene_textbox_edit(s, *edit_on, &m, p.mx);
    finish_press_marks(s);
    // The drag is armed even when an edit has just opened; update_drag closes that edit if the
    // pointer really moves.
    begin_object_drag(m, s, p.mx, p.my);
    // Marks a press that may turn out to be a plain click on something already selected.
    // update_drag clears the key once the threshold is passed, so a real drag does not deselect.
    if (top_selected && edit_on == nullptr) s.pending_deselect_key = primary_key;
    if (s.drag_origins.size() > 1) {
      std::vector<std::string> keys;
      for (const auto& entry : s.drag_origins) keys.push_back(entry.first);
      log_line("drag", "keep multi (" + std::to_string(keys.size()) + "): " + actions::format_list(keys));
    }
    return taken();
  }

  const std::string one[] = {key};
  // Additive without any modifier: the clicked object joins what is already selected, along with
  // its bind partners. No pending deselect is set, as the object has only just been selected.
  actions::select_objects(m, s, one, {.primary = key, .additive = true, .expand_binds = true, .scene_only = true});
  actions::sync_selection_binds(m, s);
  mark(s, sprites::SELECTED, sprites::SCENE_SEL, sprites::STATES);
  if (s.multi_objects.size() > 1) log_line("select", "+add top '" + key + "' multi=" + selected_keys(s));
  edit_on = is_textbox(top) ? top : (dbl ? topmost_textbox(false) : nullptr);
  if (edit_on != nullptr) actions::begin_scene_textbox_edit(s, *edit_on, &m, p.mx);
  finish_press_marks(s);
  begin_object_drag(m, s, p.mx, p.my);
  return taken();
}

// The selection is first extended with existing bind partners, and it is that extended set which
// must hold at least two. Failures are logged and the press still counts as taken.
void bind_press(Press& p) {
  commit_open_edit(p);
  const actions::KeySet set = actions::sync_selection_binds(p.model, p.session);
  if (set.size() < 2) {
    log_line("bind", "need at least 2 selected objects");
    return;
  }
  const std::vector<std::string> names(set.begin(), set.end());
  std::optional<std::string> group;
  try {
    group = model::bind_objects(p.model, names);
  } catch (const std::exception& e) {
    log_line("bind", std::string("failed: ") + e.what());
    return;
  }
  if (!group) {
    log_line("bind", "nothing linked");
    return;
  }
  // Selecting again with expand_binds brings in everything the new group now links, keeping the
  // current primary.
  actions::select_objects(p.model, p.session, names, {.primary = p.model.selected_object, .expand_binds = true});
  mark(p.session, sprites::SELECTED, sprites::SCENE_SEL, sprites::STATES);
  log_line("bind", "linked " + actions::format_list(names) + " → " + *group);
}

void unbind_press(Press& p) {
  commit_open_edit(p);
  std::vector<std::string> names(p.session.multi_objects.begin(), p.session.multi_objects.end());
  // The primary is kept apart from multi_objects, so it is added explicitly; when it is in both,
  // its name appears twice in the list.
  if (p.model.selected_object) names.push_back(*p.model.selected_object);
  int n = 0;
  try {
    n = model::unbind_objects(p.model, names);
  } catch (const std::exception& e) {
    log_line("unbind", std::string("failed: ") + e.what());
    return;
  }
  mark(p.session, sprites::SELECTED, sprites::SCENE_SEL, sprites::STATES);
  log_line("unbind", "cleared " + std::to_string(n) + " object(s)");
}

// With an edit open, the press does no more than commit it; a second press is needed to start a
// marquee or place something.
Outcome scene_empty(Press& p) {
  if (p.session.editing_text) {
    actions::commit_edit(p.model, p.settings, p.session);
    return taken();
  }
  sprites::clear_drag(p.session);
  if (placement_pending(p.session)) return place(p);
  start_marquee(p, actions::multi_mod(p.mods), "begin");
  return taken();
}

}  // namespace

Outcome route_scene(Press& p) {
  const std::string_view k = p.hit.kind;
  if (k == hk::SCENE_OBJ) return scene_obj(p);
  if (k == hk::BIND_OBJECTS) return bind_press(p), taken();
  if (k == hk::UNBIND_OBJECTS) return unbind_press(p), taken();
  if (k == hk::SCENE_EMPTY) return scene_empty(p);
  return not_mine();
}

}  // namespace detail

// Each move is computed from the press point and the snapshots taken there, not from the previous
// move, so rounding does not build up. A press at (100, 50) with the pointer now at (130, 40)
// gives a delta of (30, -10) from the origins.
bool update_drag(actions::EditorModel& model, actions::Session& session, double mx, double my) {
  if (!session.drag_active || session.drag_origins.empty()) return false;
  const double dx = mx - session.drag_start.x;
  const double dy = my - session.drag_start.y;
  // The threshold is tested until it is first passed. After that drag_moved stays set, so objects
  // can be brought back to within a few pixels of where they began.
  if (!session.drag_moved) {
    if (!actions::threshold_reached(dx, dy, actions::DRAG_THRESHOLD_PX)) return false;
    session.drag_moved = true;
    session.pending_deselect_key.clear();
    if (session.editing_text && session.edit_target.starts_with(scene::EDIT_TARGET_SCENE_TEXT)) {
      // The drag wins over the edit the same press opened; its text is not written.
      session.editing_text = false;
      session.edit_target.clear();
      session.edit_buffer.clear();
    }
  }
  // One index of the state per move keeps a move linear in the drag set; it keeps its storage.
  static thread_local actions::StateIndex index;
  index.rebuild(model);
  int moved = 0;
  for (const auto& [key, snap] : session.drag_origins) {
    actions::EditorObject* o = index.find(key);
    if (o == nullptr) o = actions::resolve_obj(model, key);
    // An object that no longer exists is skipped and the rest of the set still moves.
    if (o == nullptr) continue;
    scene::apply_object_delta(*o, snap, dx, dy);
    ++moved;
    sprites::mark(session, sprites::obj(key));
    // The key in the drag set can differ from the object's name, so both are marked for redraw.
    if (o->name != key) sprites::mark(session, sprites::obj(o->name));
  }
  sprites::mark(session, sprites::SELECTED, sprites::SCENE_SEL);
  if (moved >= 2) sprites::mark(session, sprites::SCENE);
  return true;
}

// A press that never passed the threshold returns false here, which lets the caller tell a click
// from a drag.
bool end_drag(actions::Session& session) {
  if (!session.drag_active || session.drag_origins.empty()) return false;
  // Read before clear_drag, which resets the drag state.
  const bool moved = session.drag_moved;
  sprites::clear_drag(session);
  if (moved) sprites::mark(session, sprites::SCENE, sprites::SELECTED, sprites::SCENE_SEL);
  return moved;
}

}  // namespace morlo::interaction

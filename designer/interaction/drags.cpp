// designer/interaction/drags.cpp — knob rotation, corner resize, body-drag arming and the marquee.
#include "designer/interaction/drags.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/log.h"
#include "designer/actions/conventions.h"
#include "designer/actions/state_index.h"
#include "designer/model/editor_layout.h"
#include "designer/model/geometry.h"
#include "designer/scene/object_geometry.h"
#include "designer/scene/picking.h"
#include "designer/scene/resize_gizmo.h"
#include "designer/scene/rotate_gizmo.h"
#include "designer/sprites/dirty.h"

namespace morlo::interaction {

using actions::resolve_obj;
using model::EditorObject;

namespace {

// The marquee clamps both corners of its box to 0..1500 on each axis before testing objects, so a
// drag from x = -40 to x = 1620 tests 0..1500.
constexpr double SCENE_EDGE = 1500.0;
// Degrees the pointer must pass before a turn counts as moved. The threshold only sets the flag: a
// change of 0.1 still turns the objects, it just leaves rotate_moved false.
constexpr double ROTATE_MOVED_DEG = 0.15;

// Looks the primary up by its key on each call, so no pointer outlives an edit of the object list.
// Null covers both no selection and an empty key. Both hit tests go through here, so just the
// primary's knob and corners react, although the drag that follows carries the whole drag set.
EditorObject* primary_object(EditorModel& model) {
  if (!model.selected_object || model.selected_object->empty()) return nullptr;
  return resolve_obj(model, *model.selected_object);
}

void mark_pose(Session& session) { sprites::mark(session, sprites::SCENE, sprites::SELECTED, sprites::SCENE_SEL); }
// A size change also marks CREATE, which a change of pose leaves alone.
void mark_size(Session& session) {
  sprites::mark(session, sprites::SCENE, sprites::SELECTED, sprites::SCENE_SEL, sprites::CREATE);
}

// For log text: the cast cuts off any fraction that as_pos leaves.
std::string whole(double v) { return std::to_string(static_cast<long long>(sprites::as_pos(v))); }

// The snapshot keys are resolved on every press and move (an object may have gone since the
// press); one index per event keeps that linear in the state instead of one scan per object, and
// reusing it keeps a move free of allocations.
const actions::StateIndex& index_of_state(EditorModel& model) {
  // One index per thread, rebuilt in place. The returned reference therefore shows the state as of
  // the latest call, and the next call on the same thread changes what an earlier caller still
  // holds. Use it within one event and don't keep it.
  static thread_local actions::StateIndex index;
  index.rebuild(model);
  return index;
}

}  // namespace

// ---- knob rotation ------------------------------------------------------------------------------

std::optional<std::string> rotation_knob_hit(EditorModel& model, Session& session, double mx, double my) {
  // Yields the primary's key for begin_rotate_drag. The empty optional handed to guarded is the
  // same answer as a miss.
  return actions::guarded("rotate", "knob hit", std::optional<std::string>(), [&]() -> std::optional<std::string> {
    EditorObject* o = primary_object(model);
    if (!o || !scene::knob_hit(*o, mx, my)) return std::nullopt;
    return actions::obj_key(*o);
  });
}

// Arms the turn: it stores the press pose of every object found in the drag set, plus the
// pointer's angle about the pressed object. A key that resolves to nothing returns before any
// other gesture is cleared; after that point the other gestures are ended even if no snapshot can
// be taken.
bool begin_rotate_drag(EditorModel& model, const EditorSettings& settings, Session& session, double mx, double my,
                       std::string_view key) {
  return actions::guarded("rotate", "begin", false, [&] {
    EditorObject* pressed = resolve_obj(model, key);
    if (!pressed) return false;
    sprites::clear_drag(session);
    sprites::clear_resize(session);
    sprites::clear_marquee(session);
    // This centre only serves to measure the pointer's angle. Every object in the set gets the
    // same change of angle, but none is carried around this point.
    const model::Point2 c = scene::object_center(*pressed);
    std::map<std::string, scene::RotateSnapshot, std::less<>> snaps;
    const actions::KeySet names = actions::drag_object_names(model, session);
    const actions::StateIndex& ix = index_of_state(model);
    for (const std::string& k : names) {
      EditorObject* o = ix.find(k);
      if (!o) continue;
      // The sync comes before the angle is read, because update and cancel later write the
      // snapshot's angle straight into the rotation field.
      scene::sync_object_rotation_field(*o);
      // The end hint makes the insertion cheap while the names arrive in key order; in another
      // order the map would still be right.
      snaps.emplace_hint(snaps.end(), k,
                         scene::RotateSnapshot{scene::object_pos_snapshot(*o), scene::object_absolute_angle_deg(*o)});
    }
    // The snapshots are gathered in a local map, so a return here leaves no half-armed rotation in
    // the session.
    if (snaps.empty()) return false;
    session.rotate_active = true;
    session.rotate_moved = false;
    session.rotate_name = actions::obj_key(*pressed);
    session.rotate_cx = c.x;
    session.rotate_cy = c.y;
    // Storing the pointer's angle at the press makes later moves relative to it: an update at the
    // press position gives a change of 0, so the object doesn't jump to the pointer.
    session.rotate_start_mouse_ang = scene::yup_angle_from_screen(mx - c.x, my - c.y);
    session.rotate_snapshots = std::move(snaps);
    mark_pose(session);
    log_line("rotate", "begin " + session.rotate_name + " (" + std::to_string(session.rotate_snapshots.size()) +
                           " objects)");
    return true;
  });
}

// Each move starts again from the press snapshots. An object that stood at 30 degrees, with the
// pointer now 10 degrees past its press angle, gets a free angle of 40, however many moves came
// between.
bool update_rotate_drag(EditorModel& model, const EditorSettings& settings, Session& session, double mx, double my) {
  if (!session.rotate_active || session.rotate_snapshots.empty()) return false;
  return actions::guarded("rotate", "update", false, [&] {
    const double ang = scene::yup_angle_from_screen(mx - session.rotate_cx, my - session.rotate_cy);
    const double change = scene::wrap_angle_deg(ang - session.rotate_start_mouse_ang);
    // The flag is never lowered during the drag, so turning back to the press angle still counts
    // as moved.
    if (std::abs(change) > ROTATE_MOVED_DEG) session.rotate_moved = true;
    const double inc = settings.default_rotate_snap_inc;
    const double range = settings.default_rotate_snap_range;
    const actions::StateIndex& ix = index_of_state(model);
    for (const auto& [key, snap] : session.rotate_snapshots) {
      EditorObject* o = ix.find(key);
      if (!o) continue;
      // A zero delta on the snapshot puts the press pose back first. Without it the new angle
      // would be applied to geometry the previous move had already turned.
      scene::apply_object_delta(*o, snap.pos, 0.0, 0.0);
      const double free = scene::norm_angle_deg(snap.rotation + change);
      // Snapping works on the resulting angle, not on the change since the press, so objects that
      // started at different angles can lock at different moments. Zero or less for either the
      // increment or the range turns it off.
      const double locked = (inc > 0 && range > 0) ? scene::snap_angle_deg(free, inc, range) : free;
      if (o->kind == model::KIND_TEXTBOX || o->kind == model::KIND_LIST) {
        o->rotation = locked;
      } else if (o->kind == model::KIND_RECTANGLE) {
        // A rectangle first goes back to its press rotation and has its geometry synced from the
        // centre with that value, so set_object_angle starts from a field and a shape that agree.
        o->rotation = snap.rotation;
        model::rectangle_sync_from_center(*o);
        scene::set_object_angle(*o, locked);
      } else {
        scene::set_object_angle(*o, locked);
      }
    }
    mark_pose(session);
    return true;
  });
}

// The result tells whether a rotation was running, not whether anything turned. The moved flag has
// to be read before clear_rotate ends the gesture's state.
bool end_rotate_drag(Session& session) {
  if (!session.rotate_active) return false;
  const bool moved = session.rotate_moved;
  sprites::clear_rotate(session);
  if (moved) mark_pose(session);
  return true;
}

// Puts every object that still exists back to its press pose, each in a guarded call of its own.
// The clear comes after the loop because the loop reads the snapshots held in the session.
bool cancel_rotate_drag(EditorModel& model, Session& session) {
  if (!session.rotate_active) return false;
  for (const auto& entry : session.rotate_snapshots) {
    const std::string& key = entry.first;
    const auto& snap = entry.second;  // a plain reference: the lambda below captures it
    EditorObject* o = resolve_obj(model, key);
    if (!o) continue;
    actions::guarded("rotate", "cancel " + key, 0, [&] {
      scene::apply_object_delta(*o, snap.pos, 0.0, 0.0);
      // Update writes this field directly for textboxes and lists, so restoring the position alone
      // would not undo their turn.
      o->rotation = snap.rotation;
      return 0;
    });
  }
  sprites::clear_rotate(session);
  mark_pose(session);
  return true;
}

// ---- corner resize ------------------------------------------------------------------------------

std::optional<std::pair<std::string, int>> resize_corner_hit(EditorModel& model, Session& session, double mx, double my) {
  using Hit = std::optional<std::pair<std::string, int>>;
  // The corner number is passed on to begin_resize_drag as it is. Being optional, it keeps a hit
  // on corner 0 distinct from a miss.
  return actions::guarded("resize", "corner hit", Hit(), [&]() -> Hit {
    EditorObject* o = primary_object(model);
    if (!o) return std::nullopt;
    const std::optional<int> corner = scene::corner_hit(*o, mx, my);
    if (!corner) return std::nullopt;
    return std::pair{actions::obj_key(*o), *corner};
  });
}

// Stores the press size of each object in the drag set. The pressed key is kept as resize_name,
// since update must treat that object before the others to learn the scale.
bool begin_resize_drag(EditorModel& model, Session& session, double mx, double my, std::string_view key, int corner) {
  return actions::guarded("resize", "begin", false, [&] {
    EditorObject* pressed = resolve_obj(model, key);
    if (!pressed) return false;
    sprites::clear_drag(session);
    sprites::clear_rotate(session);
    std::map<std::string, scene::SizeSnapshot, std::less<>> snaps;
    const actions::KeySet names = actions::drag_object_names(model, session);
    const actions::StateIndex& ix = index_of_state(model);
    for (const std::string& k : names) {
      // Keys without an object are dropped here, so update judges a single-object resize by the
      // snapshots and not by the size of the drag set.
      if (EditorObject* o = ix.find(k)) snaps.emplace_hint(snaps.end(), k, scene::size_snapshot(*o));
    }
    if (snaps.empty()) return false;
    session.resize_active = true;
    session.resize_moved = false;
    session.resize_name = actions::obj_key(*pressed);
    session.resize_corner = corner;
    session.resize_snapshots = std::move(snaps);
    mark_size(session);
    log_line("resize", "begin corner=" + std::to_string(corner) + " " + session.resize_name);
    return true;
  });
}

// The primary follows the pointer by its corner and the others copy its scale. If the primary goes
// from 100x50 to 150x100, sx is 1.5 and sy is 2, and a 40x40 companion becomes 60x80.
bool update_resize_drag(EditorModel& model, Session& session, double mx, double my) {
  if (!session.resize_active || session.resize_snapshots.empty()) return false;
  // With one snapshot, its object takes the corner drag even if its key differs from resize_name.
  const bool single = session.resize_snapshots.size() == 1;
  double sx = 1.0, sy = 1.0;
  const actions::StateIndex& ix = index_of_state(model);
  // Sizes one object and contains its failure, so an exception is logged and the remaining objects
  // are still handled. If the primary's corner drag throws, sx and sy keep their 1.0 and the
  // others get their press size.
  auto apply = [&](const std::string& key, bool as_primary) {
    const auto it = session.resize_snapshots.find(key);
    if (it == session.resize_snapshots.end()) return;
    EditorObject* o = ix.find(key);
    if (!o) return;
    try {
      const scene::SizeSnapshot& snap = it->second;
      if (as_primary || single) {
        scene::apply_corner_drag(*o, session.resize_corner, mx, my, snap);
        if (as_primary) {
          // The scale comes from the size the primary really has after the drag, not from the
          // pointer, so whatever apply_corner_drag does to the size reaches the others too.
          const scene::ObjectSize now = scene::object_size(*o);
          // The tiny floor keeps a snapshot of zero width or height from dividing by zero.
          sx = now.w / std::max(snap.w, 0.000001);
          sy = now.h / std::max(snap.h, 0.000001);
        }
      } else {
        // The press size goes back first, so the scaled size is set on press geometry and not on
        // the result of the last move.
        scene::restore_size_snapshot(*o, snap);
        scene::set_object_size(*o, snap.w * sx, snap.h * sy);
      }
      // There is no threshold as there is for rotation: the first update that sizes an object
      // counts as a move, even at the press position.
      session.resize_moved = true;
    } catch (const std::exception& e) {
      log_line("resize", "apply " + key + ": " + e.what());
    } catch (...) {
      log_line("resize", "apply " + key + ": unknown error");
    }
  };
  // This call must come first, because the loop below uses the sx and sy that it sets.
  apply(session.resize_name, true);
  for (const auto& entry : session.resize_snapshots) {
    if (entry.first != session.resize_name) apply(entry.first, false);
  }
  mark_size(session);
  return true;
}

bool end_resize_drag(Session& session) {
  if (!session.resize_active) return false;
  const bool moved = session.resize_moved;
  sprites::clear_resize(session);
  if (moved) mark_size(session);
  return true;
}

// The mirror of cancel_rotate_drag for sizes: objects that are gone are skipped, and the snapshots
// are cleared only after the loop has used them.
bool cancel_resize_drag(EditorModel& model, Session& session) {
  if (!session.resize_active) return false;
  for (const auto& entry : session.resize_snapshots) {
    const std::string& key = entry.first;
    const auto& snap = entry.second;  // a plain reference: the lambda below captures it
    if (EditorObject* o = resolve_obj(model, key)) {
      actions::guarded("resize", "cancel " + key, 0, [&] {
        scene::restore_size_snapshot(*o, snap);
        return 0;
      });
    }
  }
  sprites::clear_resize(session);
  mark_size(session);
  return true;
}

// ---- body drag ----------------------------------------------------------------------------------

void begin_object_drag(EditorModel& model, Session& session, double mx, double my) {
  // Arms a move without moving anything: it records where each selected object stands and where
  // the pointer went down. If none of the keys leads to an object, no new drag is armed.
  sprites::clear_rotate(session);
  sprites::clear_resize(session);
  const actions::KeySet set = actions::sync_selection_binds(model, session);
  std::map<std::string, scene::PoseSnapshot, std::less<>> origins;
  const actions::StateIndex& ix = index_of_state(model);
  for (const std::string& k : set) {
    if (EditorObject* o = ix.find(k)) origins.emplace_hint(origins.end(), k, scene::object_pos_snapshot(*o));
  }
  if (origins.empty()) return;
  session.drag_active = true;
  session.drag_moved = false;
  session.drag_start = {mx, my};
  session.drag_origins = std::move(origins);
  const size_t n = session.drag_origins.size();
  if (n > 1) {
    std::vector<std::string> keys;
    for (const auto& entry : session.drag_origins) keys.push_back(entry.first);
    log_line("drag", "begin " + std::to_string(n) + " objects: " + actions::format_list(keys));
  } else if (set.size() > n) {
    log_line("drag", "WARN multi names=" + actions::format_list_of(set) + " but only " + std::to_string(n) +
                         " origin(s)");
  }
}

// ---- marquee ------------------------------------------------------------------------------------

void begin_marquee(Session& session, double mx, double my, bool additive) {
  // Start and end begin at the same point, so the box is empty until the first update. The
  // selection stays as it is until end_marquee.
  sprites::clear_drag(session);
  session.marquee_active = true;
  session.marquee_start = {mx, my};
  session.marquee_end = {mx, my};
  session.marquee_additive = additive;
  sprites::mark(session, sprites::SCENE_GHOST);
}

bool update_marquee(Session& session, double mx, double my) {
  if (!session.marquee_active) return false;
  session.marquee_end = {mx, my};
  sprites::mark(session, sprites::SCENE_GHOST);
  return true;
}

// A release near the press is a click that selects the stack under the pointer; a longer drag
// selects what the box meets. Both return true, even when the selection doesn't change, because
// the marquee was active and used the release.
bool end_marquee(EditorModel& model, Session& session, double mx, double my, int mods) {
  if (!session.marquee_active) return false;
  session.marquee_end = {mx, my};
  // Adding can be asked for at the press or by holding Shift at the release. This is read before
  // the session's flag is reset below.
  const bool additive = session.marquee_additive || actions::shift_mod(mods);
  session.marquee_active = false;
  session.marquee_additive = false;
  sprites::mark(session, sprites::SCENE_GHOST);
  const model::Point2 s = session.marquee_start;
  const bool something_selected =
      (model.selected_object && !model.selected_object->empty()) || !session.multi_objects.empty();

  if (!actions::threshold_reached(mx - s.x, my - s.y, actions::MARQUEE_THRESHOLD_PX)) {
    const std::vector<EditorObject*> stack = scene::objects_at_point(model, mx, my);
    if (!stack.empty()) {
      std::vector<std::string> keys;
      for (EditorObject* o : stack) keys.push_back(actions::obj_key(*o));
      // The last object of the stack becomes the primary, in line with the box path, where the
      // last pick under the release point wins.
      actions::select_objects(model, session, keys,
                              {.primary = keys.back(), .additive = additive, .scene_only = true});
      log_line("marquee", "click-select " + std::to_string(keys.size()) + " under cursor");
    } else if (something_selected) {
      actions::clear_object_selection(model, session);
      log_line("marquee", "clear");
    }
    return true;
  }

  // Only the box is clamped. The test for the topmost object uses the raw release point, so the
  // two can disagree beyond the scene's edge.
  const double x0 = std::clamp(std::min(s.x, mx), 0.0, SCENE_EDGE);
  const double x1 = std::clamp(std::max(s.x, mx), 0.0, SCENE_EDGE);
  const double y0 = std::clamp(std::min(s.y, my), 0.0, SCENE_EDGE);
  const double y1 = std::clamp(std::max(s.y, my), 0.0, SCENE_EDGE);
  // The pick goes over the same pickable objects in the same order as a pick under a point, and
  // finds both the boxed objects and the topmost one under the release point. It runs inside the
  // pass that indexes the state, so each object is visited once, and the selection change reuses
  // what it learnt (which objects are pickable).
  actions::StateIndex ix;
  std::vector<uint32_t> hits;
  uint32_t topmost = actions::StateIndex::NONE;
  // The box and the release point are tested separately. A later object overwrites topmost, so the
  // visiting order decides the primary and must be the list's order.
  const auto pick = [&](uint32_t at, EditorObject& o) {
    if (!ix.scene_pickable(model, at)) return;
    const std::optional<scene::Aabb> box = scene::object_hit_box(o);
    if (!box) return;
    if (scene::box_meets_rect(*box, x0, y0, x1, y1)) hits.push_back(at);
    if (scene::box_holds_point(*box, mx, my)) topmost = at;
  };
  // Here the index is never built and hits stays empty, so the function returns through the empty
  // case before it asks the index for a key.
  if (model.at_forest_root()) {
    // nothing to pick
  } else if (model.visible_objects_are_plain()) {
    // The visible objects are the pickable ones in list order, so the walk tests each itself.
    ix.rebuild(model, pick, scene::prefetch_pick_fields);
  } else {
    std::vector<EditorObject*> objects;
    try {
      objects = model.visible_objects();
    } catch (...) {
      // If the visible list can't be had, all objects of the current state stand in for it, in
      // their own order; pick still filters out those that aren't pickable.
      objects.clear();
      for (auto& o : model.current().objects) objects.push_back(o.get());
    }
    // A replaced list mostly still follows the state's order: the walk picks what it meets in step
    // and whatever it does not is picked after it, in the list's order.
    size_t next = 0;
    // For state A, B, C and list A, C, B, the walk picks A, passes B because C is due, then picks
    // C. B is left for the loop below, so the picks come out as A, C, B.
    ix.rebuild(model, [&](uint32_t at, EditorObject& o) {
      while (next < objects.size() && objects[next] == nullptr) ++next;
      if (next < objects.size() && objects[next] == &o) {
        pick(at, o);
        ++next;
      }
    });
    // The hint moves just past the last object found, where the next leftover is likely to be.
    // Listed objects that the state doesn't hold give NONE and are skipped.
    uint32_t hint = 0;
    for (; next < objects.size(); ++next) {
      if (objects[next] == nullptr) continue;
      const uint32_t at = ix.position_of_object(objects[next], hint);
      if (at == actions::StateIndex::NONE) continue;
      pick(at, *objects[next]);
      hint = at + 1;
    }
  }
  // An object under the release point can lie outside the clamped box: with a release at x = 1600
  // the box ends at 1500. Adding it keeps the primary among the hits.
  if (topmost != actions::StateIndex::NONE && std::find(hits.begin(), hits.end(), topmost) == hits.end()) {
    hits.push_back(topmost);
  }
  // An empty box clears the selection even when the marquee is additive.
  if (hits.empty()) {
    actions::clear_object_selection(model, session);
    log_line("marquee", "empty clear");
    return true;
  }
  // Without an object under the release point, the last one hit becomes the primary. hits can't be
  // empty here, so back() is valid.
  const std::string primary(ix.key_at(topmost != actions::StateIndex::NONE ? topmost : hits.back()));
  actions::select_objects(model, session, ix, hits,
                          {.primary = primary, .additive = additive, .scene_only = true});
  log_line("marquee", "box=(" + whole(x0) + "," + whole(y0) + ")-(" + whole(x1) + "," + whole(y1) +
                          ") hits=" + std::to_string(hits.size()) + " multi=" +
                          actions::format_list_of(session.multi_objects));
  return true;
}

}  // namespace morlo::interaction

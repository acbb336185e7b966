// designer/actions/nudge.cpp — rotate and move steps of the selection, tool arming, whole values.
#include "designer/actions/nudge.h"

#include <cmath>

#include "common/utf8.h"
#include "designer/actions/conventions.h"
#include "designer/model/geometry.h"
#include "designer/scene/caret_layout.h"
#include "designer/scene/object_geometry.h"
#include "designer/sprites/dirty.h"

namespace morlo::actions {

namespace {

// Turns and shifts the objects of the drag set by the steps in the settings, arms or disarms the
// Create tools, and finds the caret for a click on a textbox. Rotating and moving both resolve the
// keys to objects, change the stored geometry, bring the derived fields into line and mark sprites
// for redraw. Coordinates and angles go through the whole-value helpers on the way.
bool is_placing_tool(std::string_view tool) {
  for (std::string_view t : {"textbox", "line", "triangle", "rectangle", "polygon", "grid", "list", "texture"}) {
    if (t == tool) return true;
  }
  return false;
}

void mark_object(Session& session, const EditorObject& o) {
  sprites::mark(session, sprites::obj(obj_key(o)), sprites::obj(o.name));
}

}  // namespace

double norm_angle(const Json& value) { return sprites::as_angle(value); }
double norm_angle(double value) { return sprites::as_angle(value); }
double pos(const Json& value) { return sprites::as_pos(value); }
double pos(double value) { return sprites::as_pos(value); }

double whole_step(double value, double fallback) {
  const double r = sprites::as_pos(value);
  // The zero test comes after rounding, so a step of 0.4 also gives the fallback. A negative step
  // passes through and reverses the direction.
  return r == 0.0 ? fallback : r;
}

bool apply_rotate(EditorModel& model, const model::EditorSettings& settings, Session& session, int sign) {
  const KeySet set = drag_object_names(model, session);
  if (set.empty()) return false;
  // Any sign that is not negative turns forward, 0 included. With a step of 30, a rotation of 350
  // becomes 380 and wraps to 20.
  const double step = whole_step(settings.default_rotate_delta, 30.0) * (sign < 0 ? -1.0 : 1.0);
  for (const std::string& key : set) {
    EditorObject* o = resolve_obj(model, key);
    if (!o) continue;
    o->rotation = norm_angle(o->rotation + step);
    if (o->kind == model::KIND_RECTANGLE) model::rectangle_sync_from_center(*o);
    mark_object(session, *o);
  }
  sprites::mark(session, sprites::SELECTED, sprites::SCENE_SEL, sprites::SCENE);
  return true;
}

bool apply_move(EditorModel& model, const model::EditorSettings& settings, Session& session, std::string_view direction) {
  const KeySet set = drag_object_names(model, session);
  if (set.empty()) return false;
  double dx = 0.0, dy = 0.0;
  // Screen y grows downward, so up is negative. An unknown direction leaves both offsets at 0.
  if (direction == "up") dy = -whole_step(settings.default_move_up, 5.0);
  if (direction == "down") dy = whole_step(settings.default_move_down, 5.0);
  if (direction == "left") dx = -whole_step(settings.default_move_left, 5.0);
  if (direction == "right") dx = whole_step(settings.default_move_right, 5.0);
  int moved = 0;
  for (const std::string& key : set) {
    EditorObject* o = resolve_obj(model, key);
    if (!o) continue;
    // Lines and triangles are moved by their points, and the sync then derives the other fields
    // from those. The remaining kinds are moved by their centre.
    if (o->kind == model::KIND_LINE) {
      o->x0 = pos(o->x0 + dx);
      o->y0 = pos(o->y0 + dy);
      o->x1 = pos(o->x1 + dx);
      o->y1 = pos(o->y1 + dy);
      model::line_sync_from_endpoints(*o);
    } else if (o->kind == model::KIND_TRIANGLE) {
      o->tx0 = pos(o->tx0 + dx);
      o->ty0 = pos(o->ty0 + dy);
      o->tx1 = pos(o->tx1 + dx);
      o->ty1 = pos(o->ty1 + dy);
      o->tx2 = pos(o->tx2 + dx);
      o->ty2 = pos(o->ty2 + dy);
      model::triangle_sync_from_points(*o);
    } else {
      o->x = pos(o->x + dx);
      o->y = pos(o->y + dy);
      if (o->kind == model::KIND_RECTANGLE) model::rectangle_sync_from_center(*o);
      // A textbox border is a rectangle of its own, which has to follow the new centre.
      if (o->kind == model::KIND_TEXTBOX && o->border) scene::sync_textbox_attached_rect(*o);
    }
    mark_object(session, *o);
    ++moved;
  }
  sprites::mark(session, sprites::SELECTED, sprites::SCENE_SEL, sprites::SCENE);
  // Keys that resolve to no object do not count here, whereas apply_rotate answers true for any
  // non-empty set.
  return moved > 0;
}

void select_tool(EditorModel& model, Session& session, std::string_view tool) {
  // Read before the selection can change below, because the last step compares the two to see
  // whether a state was entered.
  const bool was_root = model.at_forest_root();
  // Choosing the armed tool again disarms it.
  if (session.selected_tool && *session.selected_tool == tool) {
    session.selected_tool.reset();
  } else {
    session.selected_tool = std::string(tool);
  }
  sprites::clear_place(session);
  // A placing tool armed at the forest root enters the first state, path {0}, creating a state
  // beforehand if there is none.
  if (session.selected_tool && is_placing_tool(*session.selected_tool) && was_root) {
    model.ensure_has_state();
    if (!model.states.empty()) {
      const int first = 0;
      model.select_state_path(std::span<const int>(&first, 1));
    }
  }
  sprites::mark(session, sprites::CREATE_TOOL, sprites::SCENE_GHOST);
  if (was_root && !model.at_forest_root()) sprites::mark(session, sprites::SCENE);
}

long long caret_at_scene_click(const EditorObject& object, std::optional<double> click_x) {
  const long long end = static_cast<long long>(utf8_length(object.text));
  if (!click_x || object.text.empty()) return end;
  return guarded("edit", "caret", end, [&]() -> long long {
    // A font size of 0 or less counts as 28, and small sizes are raised to 4.
    const double size = std::max(4.0, object.font_size > 0 ? object.font_size : 28.0);
    scene::CaretOptions opts;
    opts.font_type = object.font_type.empty() ? std::string_view("arial") : std::string_view(object.font_type);
    opts.bold = object.bold;
    opts.y_down = true;
    opts.anchor = "center";
    // The click is made relative to the text's centre: a click at 130 on an object at x 100 is
    // looked up at 30.
    return static_cast<long long>(scene::cursor_index_from_local_x(object.text, *click_x - object.x, size, opts));
  });
}

}  // namespace morlo::actions

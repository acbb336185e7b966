// designer/player/player_hit.cpp — shape tests and click handling of the standalone player.
#include "designer/player/player_hit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "designer/player/player_draw.h"
#include "shared_engine/text_batch.h"

namespace morlo::player {

namespace {

// Whether the point lies in a box of the given size around (cx, cy) turned counter-clockwise on the
// screen by `degrees`. Each half size is at least half a pixel, so hairline shapes stay clickable.
bool in_turned_box(double x, double y, double cx, double cy, double w, double h, double degrees) {
  const double t = degrees * std::numbers::pi / 180.0;
  const double dx = x - cx;
  const double dy = y - cy;
  // The box's own axes on a y-down screen after a counter-clockwise turn: (cos, -sin) and (sin, cos).
  const double lx = dx * std::cos(t) - dy * std::sin(t);
  const double ly = dx * std::sin(t) + dy * std::cos(t);
  return std::fabs(lx) <= std::max(0.5, w / 2.0) && std::fabs(ly) <= std::max(0.5, h / 2.0);
}

double cross(double ax, double ay, double bx, double by, double px, double py) {
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

bool in_triangle(const model::EditorObject& o, double x, double y) {
  const double d0 = cross(o.tx0, o.ty0, o.tx1, o.ty1, x, y);
  const double d1 = cross(o.tx1, o.ty1, o.tx2, o.ty2, x, y);
  const double d2 = cross(o.tx2, o.ty2, o.tx0, o.ty0, x, y);
  const bool has_negative = d0 < 0 || d1 < 0 || d2 < 0;
  const bool has_positive = d0 > 0 || d1 > 0 || d2 > 0;
  return !(has_negative && has_positive);
}

bool near_segment(const model::EditorObject& o, double x, double y) {
  const double dx = o.x1 - o.x0;
  const double dy = o.y1 - o.y0;
  const double length_sq = dx * dx + dy * dy;
  double t = 0.0;
  if (length_sq > 0.0) t = std::clamp(((x - o.x0) * dx + (y - o.y0) * dy) / length_sq, 0.0, 1.0);
  const double distance = std::hypot(x - (o.x0 + t * dx), y - (o.y0 + t * dy));
  return distance <= std::max(0.5, o.line_width / 2.0);
}

}  // namespace

std::optional<SceneFit> fit_scene(int window_width, int window_height) {
  if (window_width <= 0 || window_height <= 0) return std::nullopt;
  const double scale = std::min(window_width, window_height) / PLAYER_SCENE;
  return SceneFit{.scale = scale,
                  .offset_x = (window_width - PLAYER_SCENE * scale) / 2.0,
                  .offset_y = (window_height - PLAYER_SCENE * scale) / 2.0};
}

std::optional<SceneCamera> scene_camera(int window_width, int window_height) {
  const std::optional<SceneFit> fit = fit_scene(window_width, window_height);
  if (!fit) return std::nullopt;
  return SceneCamera{.origin_x = -fit->offset_x / fit->scale,
                     .origin_y = -fit->offset_y / fit->scale,
                     .width = window_width / fit->scale,
                     .height = window_height / fit->scale};
}

std::optional<DesignPoint> window_to_design(double px, double py, int window_width, int window_height) {
  const std::optional<SceneFit> fit = fit_scene(window_width, window_height);
  if (!fit) return std::nullopt;
  return DesignPoint{(px - fit->offset_x) / fit->scale, (py - fit->offset_y) / fit->scale};
}

bool shape_contains(model::EditorObject& o, double x, double y) {
  if (o.kind == model::KIND_RECTANGLE) return in_turned_box(x, y, o.x, o.y, o.rect_w, o.rect_h, o.rotation);
  if (o.kind == model::KIND_TRIANGLE) return in_triangle(o, x, y);
  if (o.kind == model::KIND_LINE) return near_segment(o, x, y);
  // The text's border box as drawing makes it, with the four paddings and no minimum box, turned
  // about the object's position as the text is.
  const engine::BorderBox box = engine::measure_textbox_border_box(
      o.text, {.font_type = o.font_type, .font_size = std::max(4.0, o.font_size), .bold = o.bold,
               .position = {o.x, o.y, 0.0}, .pad_top = o.pad_top, .pad_bottom = o.pad_bottom,
               .pad_left = o.pad_left, .pad_right = o.pad_right, .y_down = true, .anchor = "center"});
  const double t = o.rotation * std::numbers::pi / 180.0;
  const double dx = x - o.x;
  const double dy = y - o.y;
  const double ux = o.x + dx * std::cos(t) - dy * std::sin(t);
  const double uy = o.y + dx * std::sin(t) + dy * std::cos(t);
  return in_turned_box(ux, uy, box.center_x, box.center_y, box.width, box.height, 0.0);
}

model::EditorObject* hitbox_at(model::EditorModel& model, double x, double y) {
  if (!(x >= 0 && x < PLAYER_SCENE && y >= 0 && y < PLAYER_SCENE)) return nullptr;
  const std::vector<model::EditorObject*> hitboxes = model.visible_hitboxes();
  for (auto it = hitboxes.rbegin(); it != hitboxes.rend(); ++it) {
    if (shape_contains(**it, x, y)) return *it;
  }
  return nullptr;
}

model::EditorObject* click_at(model::EditorModel& model, double x, double y) {
  model::EditorObject* hit = hitbox_at(model, x, y);
  if (hit) model.run_hitbox_actions(hit, "click");
  return hit;
}

}  // namespace morlo::player

// shell/runtime/hit_test.h — which object of the played project a press hits, the mapping of window
// pixels to design units, and the shell hooks that sign in, register, sign out and launch games.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/runtime/play_project.h"
#include "shell/runtime/screen_slots.h"

namespace morlo::runtime {

struct HitGeometry {
  double cx = 0, cy = 0, w = 0, h = 0, rotation_deg = 0;
};

EditorObject* hitbox_at(PlayProject& project, ClientContext& context, double sx, double sy);
bool point_in_hitbox(EditorObject& o, double mx, double my);
std::pair<double, double> window_to_scene(const PlayProject& project, double mx, double my, double win_w, double win_h);
// The registration form as typed into the Register page's fields.
services::RegisterForm typed_register_form(ScreenSlots& slots);
std::optional<std::string> handle_shell_hooks(PlayProject& project, ClientContext& context, std::string_view obj_name);

bool point_in_oriented_rect(double px, double py, double cx, double cy, double w, double h, double rotation_deg);
bool point_in_triangle(double px, double py, double x0, double y0, double x1, double y1, double x2, double y2);
double dist_point_to_segment(double px, double py, double x0, double y0, double x1, double y1);
HitGeometry textbox_border_geometry(const EditorObject& o);
HitGeometry textbox_hit_geometry(const EditorObject& o);

}  // namespace morlo::runtime

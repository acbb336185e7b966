// designer/player/player_hit.h — which hitbox a click of the standalone player lands on: exact shape
// tests (a turned rectangle, a triangle, a thick line, a textbox's border box) over the model's
// visible hitboxes, the last one winning, and how the scene sits in the window: fitted whole with its
// aspect kept, window pixels mapped back into it.
#pragma once

#include <optional>

#include "designer/model/editor_model.h"
#include "designer/model/records.h"

namespace morlo::player {

struct DesignPoint {
  double x = 0;
  double y = 0;
  bool operator==(const DesignPoint&) const = default;
};

// Where the scene lies in a window: the largest square that fits, centred, at `scale` window pixels
// a design pixel, its top-left corner at (offset_x, offset_y). The bands beside it show the
// wallpaper colour.
struct SceneFit {
  double scale = 1;
  double offset_x = 0;
  double offset_y = 0;
  bool operator==(const SceneFit&) const = default;
};
// Absent for a window without area.
std::optional<SceneFit> fit_scene(int window_width, int window_height);

// The design rectangle the window shows (the renderer's pixel camera): the scene square with the
// bands around it, so the scene lands on the fitted square.
struct SceneCamera {
  double origin_x = 0;
  double origin_y = 0;
  double width = 0;
  double height = 0;
};
std::optional<SceneCamera> scene_camera(int window_width, int window_height);

// The scene point under a window pixel of a window showing the fitted scene; a pixel in a band
// gives a point outside the scene. Absent for a window without area.
std::optional<DesignPoint> window_to_design(double px, double py, int window_width, int window_height);

// Whether the object's shape holds the point (edges included).
bool shape_contains(model::EditorObject& object, double x, double y);

// The topmost visible hitbox under the point, or null (also for points outside the scene).
model::EditorObject* hitbox_at(model::EditorModel& model, double x, double y);

// Runs the click actions of the hitbox under the point; the object hit, or null when none was.
model::EditorObject* click_at(model::EditorModel& model, double x, double y);

}  // namespace morlo::player

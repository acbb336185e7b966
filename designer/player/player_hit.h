// designer/player/player_hit.h — which hitbox a click of the standalone player lands on: exact shape
// tests (a turned rectangle, a triangle, a thick line, a textbox's border box) over the model's
// visible hitboxes, the last one winning, and the mapping of window pixels back into the scene the
// window shows whole.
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

// The scene point under a window pixel when the whole scene is stretched over a window of the given
// size; absent for a window without area.
std::optional<DesignPoint> window_to_design(double px, double py, int window_width, int window_height);

// Whether the object's shape holds the point (edges included).
bool shape_contains(model::EditorObject& object, double x, double y);

// The topmost visible hitbox under the point, or null (also for points outside the scene).
model::EditorObject* hitbox_at(model::EditorModel& model, double x, double y);

// Runs the click actions of the hitbox under the point; the object hit, or null when none was.
model::EditorObject* click_at(model::EditorModel& model, double x, double y);

}  // namespace morlo::player

// designer/actions/nudge.h — turning and shifting the drag set by the Create panel's steps, arming
// the placing tools, the whole-value rules of angles and positions, and the caret of a press on a
// textbox in the scene.
#pragma once

#include <optional>
#include <string_view>

#include "common/json.h"
#include "designer/actions/selection.h"
#include "designer/model/editor_settings.h"

namespace morlo::actions {

bool apply_rotate(EditorModel& model, const model::EditorSettings& settings, Session& session, int sign = 1);
bool apply_move(EditorModel& model, const model::EditorSettings& settings, Session& session, std::string_view direction);
void select_tool(EditorModel& model, Session& session, std::string_view tool);

// Whole degrees in [0, 360), halves to even; a value that is no number gives 0.
double norm_angle(const Json& value);
double norm_angle(double value);
// Whole pixels, halves to even; a value that is no number gives 0.
double pos(const Json& value);
double pos(double value);
// A settings step used whole (halves to even), the default when absent or 0.
double whole_step(double value, double fallback);

long long caret_at_scene_click(const EditorObject& object, std::optional<double> click_x);

}  // namespace morlo::actions

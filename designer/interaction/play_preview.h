// designer/interaction/play_preview.h — the Play-mode preview of hitboxes: the pick that ignores
// variable gates, the per-frame hover pass that runs hover actions on top of the state hovering
// began from and undoes them on leaving, and the press that runs click actions, drives variables
// and works the list widgets under the cursor.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "designer/actions/selection.h"

namespace morlo::interaction {

using actions::EditorModel;
using actions::EditorObject;
using actions::Session;

bool object_has_hover_actions(EditorModel& model, const EditorObject* object);
// An empty event means "click".
bool object_has_event_actions(EditorModel& model, const EditorObject* object, std::string_view event);
EditorObject* scene_hitbox_at(EditorModel& model, double x, double y, bool ignore_var_gates = false,
                              std::optional<std::string_view> prefer_event = std::nullopt);
// The hitboxes with hover actions under the point, bottom to top, into a caller's vector.
void hover_hitboxes_under(EditorModel& model, double x, double y, std::vector<EditorObject*>& out);
// Once per frame in Play mode; true when the pass changed the model.
bool play_mode_hover(EditorModel& model, Session& session, double mx, double my);
// A scene press in Play mode; false outside the scene.
bool play_mode_click(EditorModel& model, Session& session, double mx, double my);

}  // namespace morlo::interaction

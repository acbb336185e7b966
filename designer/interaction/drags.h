// designer/interaction/drags.h — the Edit-mode gestures on the scene pose of the selection: turning
// the drag set by the primary's knob, resizing it by a corner, arming a body drag and drawing a
// selection box. Each press takes the snapshots that every later update works from, so updates
// never accumulate error and an abort restores the press pose.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "designer/actions/selection.h"
#include "designer/model/editor_settings.h"

namespace morlo::interaction {

using actions::EditorModel;
using actions::Session;
using model::EditorSettings;

std::optional<std::string> rotation_knob_hit(EditorModel& model, Session& session, double mx, double my);
bool begin_rotate_drag(EditorModel& model, const EditorSettings& settings, Session& session, double mx, double my,
                       std::string_view key);
bool update_rotate_drag(EditorModel& model, const EditorSettings& settings, Session& session, double mx, double my);
bool end_rotate_drag(Session& session);
bool cancel_rotate_drag(EditorModel& model, Session& session);

std::optional<std::pair<std::string, int>> resize_corner_hit(EditorModel& model, Session& session, double mx, double my);
bool begin_resize_drag(EditorModel& model, Session& session, double mx, double my, std::string_view key, int corner);
bool update_resize_drag(EditorModel& model, Session& session, double mx, double my);
bool end_resize_drag(Session& session);
bool cancel_resize_drag(EditorModel& model, Session& session);

void begin_object_drag(EditorModel& model, Session& session, double mx, double my);

void begin_marquee(Session& session, double mx, double my, bool additive = false);
bool update_marquee(Session& session, double mx, double my);
bool end_marquee(EditorModel& model, Session& session, double mx, double my, int mods = 0);

}  // namespace morlo::interaction

// designer/actions/column_edit.h — the Add and Delete buttons under each bottom column: Add makes one
// item of the column's kind, selects it, scrolls it into view and opens its rename; Delete removes
// every selected item of the column. The Games column works on the games library and leaves the
// project to load in the session's pending_project for the host.
#pragma once

#include "designer/actions/selection.h"
#include "designer/model/editor_settings.h"

namespace morlo::actions {

void bottom_add(EditorModel& model, model::EditorSettings& settings, Session& session, int column);
void bottom_del(EditorModel& model, model::EditorSettings& settings, Session& session, int column);

}  // namespace morlo::actions

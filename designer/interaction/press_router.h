// designer/interaction/press_router.h — the designer's one entry point for a left press: the fixed
// chain that decides which live sources a press keeps, which modes swallow it, which open edit it
// commits and which region wins where boxes overlap, and the two halves of a body drag that the host
// calls while the button is held.
#pragma once

#include "designer/actions/selection.h"
#include "designer/model/editor_settings.h"
#include "designer/sprites/hitboxes.h"

namespace morlo::interaction {

// True when the press was handled; false when nothing took it.
bool handle_click(actions::EditorModel& model, model::EditorSettings& settings, actions::Session& session,
                  const sprites::HitList& hits, double mx, double my, int mods = 0);

// A pointer move while the button is held; true when objects were moved.
bool update_drag(actions::EditorModel& model, actions::Session& session, double mx, double my);
// The release; whether the body drag moved anything.
bool end_drag(actions::Session& session);

}  // namespace morlo::interaction

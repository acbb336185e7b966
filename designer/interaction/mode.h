// designer/interaction/mode.h — the switch between Edit Mode and the Play-mode preview. Entering
// either mode ends what could hang over from the other.
#pragma once

#include "designer/actions/selection.h"

namespace morlo::interaction {

// Whether Edit Mode is on afterwards.
bool set_edit_mode(actions::EditorModel& model, actions::Session& session, bool edit);
bool toggle_edit_mode(actions::EditorModel& model, actions::Session& session);

}  // namespace morlo::interaction

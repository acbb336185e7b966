// designer/interaction/placement.h — scene presses while a create tool is armed: the line (two
// presses), triangle (three), rectangle (two corners), list, textbox, polygon fan, six-line grid and
// texture, each made from the Create panel's defaults, selected, shown in the bottom strip, and its
// points written back into those defaults.
#pragma once

#include "designer/model/editor_model.h"
#include "designer/model/editor_settings.h"
#include "designer/sprites/session.h"

namespace morlo::interaction {

// The scene press (mx, my in scene design coordinates) with a tool armed or a placement under
// way; with neither, a press that clears an object selection. True when the press was taken.
bool place_or_scene_click(model::EditorModel& model, model::EditorSettings& settings, sprites::Session& session,
                          double mx, double my);

}  // namespace morlo::interaction

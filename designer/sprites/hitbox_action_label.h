// designer/sprites/hitbox_action_label.h — the one-line readable label of a hitbox action, shown in
// the Hitbox Actions dialog's rows and in the console line about a deleted action.
#pragma once

#include <string>

#include "designer/model/records.h"

namespace morlo::sprites {

// "[Hover] " or "[Click] " followed by what the action does ("Change State -> Menu",
// "Toggle owning condition(s)", "Set Score = 0", ...). An entry that is not a mapping gives "Unknown".
std::string format_hitbox_action_label(const model::HitboxAction& entry);

}  // namespace morlo::sprites

// designer/chrome/object_lists.h — the Objects and Hitboxes sections of the chrome's bottom strip:
// the current state's objects with a kind prefix, their condition, gate and bind tags and a hitbox
// box; and the live hitboxes, tinted by how they belong to the selection or to the selected
// variable's value.
#pragma once

#include <string>

#include "designer/chrome/chrome_records.h"
#include "designer/model/editor_model.h"
#include "designer/scene/text_edit.h"

namespace morlo::chrome::detail {

// "T: ", "L: ", "Δ: ", "R: " by kind; empty for the other kinds.
std::string_view object_kind_prefix(std::string_view kind);
// What follows the name in the Objects list: " [Stor,Home]", " @Mode=2", " [b]", each when it applies.
std::string object_tag_text(const model::EditorObject& object);

void draw_objects(ChromeDrawLists& lists, model::EditorModel& model, scene::TextEditController* edit,
                  ChromeState& state);
void draw_hitboxes(ChromeDrawLists& lists, model::EditorModel& model, scene::TextEditController* edit,
                   ChromeState& state);

}  // namespace morlo::chrome::detail

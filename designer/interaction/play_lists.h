// designer/interaction/play_lists.h — the list widgets of the Play-mode preview: dropdowns that open,
// close and pick a row, friends-search toolbars, the wheel and the scrollbar thumb.
#pragma once

#include "designer/actions/selection.h"

namespace morlo::interaction {

using actions::EditorModel;
using actions::EditorObject;
using actions::Session;

bool is_dropdown_list(const EditorObject& object);
bool list_is_scrollable(const EditorObject& object);
// Opens or closes a dropdown keeping its top edge where it is.
void list_dropdown_set_open(EditorObject& list, bool want_open);
bool close_all_list_dropdowns(EditorModel* model);

}  // namespace morlo::interaction
